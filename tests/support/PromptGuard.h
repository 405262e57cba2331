#pragma once

#include "controls/Prompt.h"

#include <QStringList>

#include <vector>

// While it lives, every message box is recorded instead of shown and every question is recorded
// and answered with `answer`; the real message boxes come back when it goes.
class PromptGuard
{
public:
    PromptGuard()
    {
        Prompt::setShower([this](const QString& message) { shown << message; });
        Prompt::setAsker([this](const Prompt::Question& question) {
            asked.push_back(question);
            return answer;
        });
    }
    ~PromptGuard()
    {
        Prompt::setShower({});
        Prompt::setAsker({});
    }
    PromptGuard(const PromptGuard&) = delete;
    PromptGuard& operator=(const PromptGuard&) = delete;

    QStringList shown;
    std::vector<Prompt::Question> asked;
    bool answer = false;
};
