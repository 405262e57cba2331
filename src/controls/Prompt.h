#pragma once

#include <QString>

#include <functional>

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
    // Called with the answer: true for the action button, false for the cancel button (or Escape,
    // or the window system's close of the box).
    using Answered = std::function<void(bool answer)>;
    // Asks about a window, in a box of its own over it, and returns at once. While the box is up the
    // user's input reaches only the questions on screen (QuestionGate), but the window still takes
    // the window system's close: the question then goes with it, unanswered. `answered` is called
    // once the user answers, while the window is open; never when it closed first, nor when the
    // program closed the box (as the quit closes every window).
    static void askOver(QWidget* window, const Question& question, Answered answered);

    // Replace the shower or the asker; an empty one restores the real message box.
    static void setShower(Shower shower);
    static void setAsker(Asker asker);

private:
    static Shower& shower();
    static Asker& asker();
};
