#include "controls/Prompt.h"

#include "controls/QuestionGate.h"
#include "controls/UserInput.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

#include <optional>
#include <utility>

namespace {

// Gives a box a question's words, icon and buttons; returns its action button.
QPushButton* fill(QMessageBox& box, const Prompt::Question& question)
{
    box.setIcon(question.caution ? QMessageBox::Warning : QMessageBox::Information);
    // Book names and numbers are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(question.message);
    box.setInformativeText(question.explanation);
    QPushButton* action = box.addButton(question.actionCaption, QMessageBox::AcceptRole);
    box.addButton(question.cancelCaption, QMessageBox::RejectRole);
    box.setDefaultButton(action);
    return action;
}

// Takes a question away, unanswered, once the window it is about is hidden: closed, or on its way
// out. A minimised window is still shown.
class WindowGoneWatch : public QObject
{
public:
    WindowGoneWatch(QWidget* window, QWidget* box) : QObject(box), m_box(box)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !static_cast<QWidget*>(watched)->isVisible()) {
            m_box->hide();
            m_box->deleteLater();
        }
        return false;
    }

private:
    QWidget* m_box;
};

// Takes the answer from the user alone: a click of one of the box's buttons (Return and Escape
// click one too), or the window system's close of the box, which answers as Escape does. The
// program's own close of the box answers nothing: the quit closes every window in no set order, and
// a question it closes before its window would otherwise read as the cancel button. The answer is
// given once the box is over, and only while the window asked about is open.
class UsersAnswer : public QObject
{
public:
    UsersAnswer(QMessageBox* box, const QAbstractButton* action, QWidget* window, Prompt::Answered answered)
        : QObject(box), m_window(window), m_answered(std::move(answered))
    {
        box->installEventFilter(this);
        connect(box, &QMessageBox::buttonClicked, this,
                [this, action](const QAbstractButton* button) { m_answer = button == action; });
        connect(box, &QDialog::finished, this, [this, box] {
            box->deleteLater();
            give();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (UserInput::isClosedByTheUser(*event) && !m_answer)
            m_answer = false;
        return false;
    }

private:
    void give()
    {
        if (!m_answer || !m_window->isVisible())
            return;
        // The answer may close the window, and the box and this with it.
        const Prompt::Answered answered = std::exchange(m_answered, {});
        answered(*m_answer);
    }

    QWidget* const m_window;
    Prompt::Answered m_answered;
    std::optional<bool> m_answer;
};

} // namespace

Prompt::Shower& Prompt::shower()
{
    static Shower current;
    return current;
}

Prompt::Asker& Prompt::asker()
{
    static Asker current;
    return current;
}

void Prompt::show(const QString& message)
{
    if (shower()) {
        shower()(message);
        return;
    }
    QMessageBox box;
    // Book names and tools' messages are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.exec();
}

bool Prompt::ask(const Question& question)
{
    if (asker())
        return asker()(question);
    QMessageBox box;
    const QPushButton* action = fill(box, question);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == action;
}

void Prompt::askOver(QWidget* window, const Question& question, Answered answered)
{
    if (asker()) {
        answered(asker()(question));
        return;
    }
    if (!window->isVisible())
        return;
    // A box of the window, which it stays above and goes with. It is not modal: Qt would drop the
    // window system's close of the window under it.
    auto* box = new QMessageBox(window);
    const QPushButton* action = fill(*box, question);
    box->setWindowModality(Qt::NonModal);
    new WindowGoneWatch(window, box);
    // Nothing waits for the answer: each question's answer takes effect when it is given, whatever
    // other question is up.
    new UsersAnswer(box, action, window, std::move(answered));
    box->show();
    QuestionGate::hold(box);
}

void Prompt::setShower(Shower s)
{
    shower() = std::move(s);
}

void Prompt::setAsker(Asker a)
{
    asker() = std::move(a);
}
