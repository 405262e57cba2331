#include "controls/Prompt.h"

#include "controls/QuestionGate.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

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
    QObject::connect(box, &QDialog::finished, window, [window, box, action, answered = std::move(answered)] {
        const bool answer = box->clickedButton() == action;
        box->deleteLater();
        if (window->isVisible())
            answered(answer);
    });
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
