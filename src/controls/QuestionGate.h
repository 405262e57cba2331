#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// While a question asked over a window is up, the program acts as under an application-modal box:
// the user's input of the kinds UserInput's table gives to the question alone (keys, clicks, wheel
// turns, drops, shortcuts and the menus' commands among them) reaches the questions only, and a modal
// box shown meanwhile, which Qt itself keeps the rest from. It is an application event filter rather
// than Qt's modality, which would also drop the window system's close of a window it blocks: every
// window still closes, resizes and repaints, and timers and queued calls run. Window's thread only.
class QuestionGate : public QObject
{
public:
    // Holds the user's input for the box, which is on screen, from now until it is hidden or gone.
    static void hold(QWidget* box);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    using QObject::QObject;
    static QuestionGate& instance();
    // Forgets the questions no longer on screen; false when none is left.
    bool anyUp();
    bool isWithinAQuestion(const QObject* receiver) const;

    QList<QPointer<QWidget>> m_boxes;
};
