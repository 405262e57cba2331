#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

// The real question boxes as the user meets them, for tests that ask with no asker set.
namespace ShownQuestion {

// The question on screen, if any; the one over the window given, when one is.
inline QMessageBox* find(const QWidget* over = nullptr)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible() && (!over || box->parentWidget() == over))
            return box;
    }
    return nullptr;
}

// Clicks the question's button of that role, as the user would.
inline void answer(QMessageBox* box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "the question has no button of role " << role;
}

// Runs `ask`, which puts its question up (or puts none up), and waits while the question is up;
// `up` acts on the question as soon as it is on screen (shown, and exposed too when `exposed`). A
// question still up after a minute is answered with its cancel button, a bound that only keeps a
// question no one ends from hanging the run; returns true when it had to, and the test then fails
// as hung rather than judge what the answer did. A question that `ask` waits for itself is acted on
// inside that wait.
inline bool whileUp(const std::function<void()>& ask, bool exposed,
                    const std::function<void(QMessageBox*)>& up)
{
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QMessageBox* box = find();
        if (!box || (exposed && !box->windowHandle()->isExposed()))
            return;
        user.stop();
        up(box);
    });
    bool hung = false;
    QTimer bound;
    bound.setInterval(60000);
    QObject::connect(&bound, &QTimer::timeout, [&hung] {
        if (QMessageBox* box = find()) {
            hung = true;
            answer(box, QMessageBox::RejectRole);
        }
    });
    user.start();
    bound.start();
    ask();
    QEventLoop wait;
    QTimer over;
    over.setInterval(0);
    QObject::connect(&over, &QTimer::timeout, [&] {
        if (!find())
            wait.quit();
    });
    over.start();
    wait.exec();
    return hung;
}

} // namespace ShownQuestion
