#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The one way the program shows a message box. Tests replace the shower and the asker to record
// what the user would have been told, and to answer questions, instead of blocking on a modal
// dialog.
class Prompt
{
public:
    using Shower = std::function<void(const QString& message)>;

    // A question with two buttons: the default action button and a cancel button. It shows the
    // note icon, or the caution icon for a warning.
    struct Question
    {
        QString message;
        QString explanation;
        QString actionCaption;
        QString cancelCaption;
        bool caution = false;
    };
    // Answers true for the action button, false for the cancel button.
    using Asker = std::function<bool(const Question& question)>;

    static void show(const QString& message);
    // Asks application-modally and returns true when the user chose the action button.
    static bool ask(const Question& question);
    // Asks about a window, in a window of its own that blocks nothing: the window it is about
    // still takes its input and its close. Returns the answer, or none when that window closed (or
    // went) first; the question then goes with it. The window's thread runs its events meanwhile,
    // so the caller may itself be gone when this returns: it holds the window in a QPointer.
    static std::optional<bool> askOver(QWidget* window, const Question& question);

    // Replace the shower or the asker; an empty one restores the real message box.
    static void setShower(Shower shower);
    static void setAsker(Asker asker);

private:
    static Shower& shower();
    static Asker& asker();
};
