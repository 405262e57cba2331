#pragma once

#include "controls/ColorsPicker.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// While it lives, every colour well's dialog is recorded instead of shown and answered with
// `answer` (nothing for a cancelled dialog); the desktop's dialog comes back when it goes.
class ColorDialogGuard
{
public:
    struct Asked
    {
        QColor initial;
        QString prompt;
    };

    explicit ColorDialogGuard(std::optional<QColor> answer = std::nullopt) : answer(answer)
    {
        ColorsPicker::setColorDialog([this](const QColor& initial, const QString& prompt) {
            asked.push_back({initial, prompt});
            return this->answer;
        });
    }
    ~ColorDialogGuard() { ColorsPicker::setColorDialog({}); }
    ColorDialogGuard(const ColorDialogGuard&) = delete;
    ColorDialogGuard& operator=(const ColorDialogGuard&) = delete;

    std::optional<QColor> answer;
    std::vector<Asked> asked;
};
