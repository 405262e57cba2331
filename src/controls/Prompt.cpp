#include "controls/Prompt.h"

#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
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

// Ends a question's wait once the window it is about is hidden: closed, or on its way out. A
// minimised window is still shown.
class WindowGoneWatch : public QObject
{
public:
    WindowGoneWatch(QWidget* window, QEventLoop& wait) : m_wait(wait) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !static_cast<QWidget*>(watched)->isVisible())
            m_wait.quit();
        return false;
    }

private:
    QEventLoop& m_wait;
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

std::optional<bool> Prompt::askOver(QWidget* window, const Question& question)
{
    if (asker())
        return asker()(question);
    if (!window->isVisible())
        return std::nullopt;
    const QPointer<QWidget> over(window);
    // A window of the one it is about, which it stays above and goes with. Its wait is a plain
    // local loop: a dialog's own loop would make it modal, and the window's close would be dropped.
    const QPointer<QMessageBox> box = new QMessageBox(window);
    const QPushButton* action = fill(*box, question);
    box->setWindowModality(Qt::NonModal);
    QEventLoop wait;
    QObject::connect(box, &QDialog::finished, &wait, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &wait, &QEventLoop::quit);
    const WindowGoneWatch watch(window, wait);
    box->show();
    wait.exec();
    // The window or the box may have gone in the wait; an answer counts for an open window only.
    std::optional<bool> answer;
    if (over && over->isVisible() && box)
        answer = box->clickedButton() == action;
    delete box.data();
    return answer;
}

void Prompt::setShower(Shower s)
{
    shower() = std::move(s);
}

void Prompt::setAsker(Asker a)
{
    asker() = std::move(a);
}
