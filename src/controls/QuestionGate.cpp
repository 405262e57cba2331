#include "controls/QuestionGate.h"

#include "controls/UserInput.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// A modal box shown while a question is up (a message) takes its input as it would anyway: Qt keeps
// the rest from the user until it is over.
bool isWithinAModalWindow(const QObject* receiver)
{
    if (receiver->isWindowType())
        return static_cast<const QWindow*>(receiver)->modality() != Qt::NonModal;
    for (const QObject* owner = receiver; owner; owner = owner->parent()) {
        if (owner->isWidgetType())
            return static_cast<const QWidget*>(owner)->window()->isModal();
    }
    return false;
}

} // namespace

QuestionGate& QuestionGate::instance()
{
    static auto* gate = new QuestionGate(qApp);
    return *gate;
}

void QuestionGate::hold(QWidget* box)
{
    QuestionGate& gate = instance();
    if (!gate.anyUp())
        qApp->installEventFilter(&gate);
    gate.m_boxes.append(box);
    // A menu open now would keep the pointer's input for itself, out of the question's reach.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->hide();
}

bool QuestionGate::anyUp()
{
    m_boxes.removeIf([](const QPointer<QWidget>& box) { return !box || !box->isVisible(); });
    return !m_boxes.isEmpty();
}

bool QuestionGate::eventFilter(QObject* receiver, QEvent* event)
{
    if (UserInput::withAQuestionUp(UserInput::kindOf(*event)) == UserInput::WithAQuestionUp::GoesOn)
        return false;
    if (!anyUp()) {
        qApp->removeEventFilter(this);
        return false;
    }
    return !isWithinAQuestion(receiver) && !isWithinAModalWindow(receiver);
}

bool QuestionGate::isWithinAQuestion(const QObject* receiver) const
{
    for (const QPointer<QWidget>& box : m_boxes) {
        // Input reaches a window's widgets through the window system's window first.
        if (receiver->isWindowType() && receiver == box->windowHandle())
            return true;
        for (const QObject* owner = receiver; owner; owner = owner->parent()) {
            if (owner == box)
                return true;
        }
    }
    return false;
}
