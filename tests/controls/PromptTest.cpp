/*
 * Tests Prompt::askOver. Its question answers the callback at most once: true for the action
 * button or Return, false for the cancel button, Escape or the user's close. It gives no answer
 * when the program closes the question or when the window closes, hides or is deleted.
 * ShownQuestion::whileUp runs the asking function, hands the shown box to the user function and
 * reports a hang. While the question is up, the checks expect no application-modal window and no
 * input reaching the windows under it. The same input is expected to reach them afterwards. A
 * modal message run under the question takes its own keys and leaves the question standing.
 */
#include "DoubleClick.h"
#include "ShownQuestion.h"
#include "WheelTurn.h"
#include "WindowSystemInput.h"

#include "controls/Prompt.h"

#include <QAction>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

const Prompt::Question kQuestion{QStringLiteral("Go on?"), QStringLiteral("Why not."),
                                 QStringLiteral("Go on"), QStringLiteral("Stop")};

// A window that counts the user's input it gets: keys, text an input method types, clicks, wheel
// turns and its shortcut.
class CountingWindow : public QWidget
{
public:
    CountingWindow()
    {
        auto* command = new QAction(this);
        command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        addAction(command);
        // The shortcut is counted through the action's trigger, so it shows whether shortcut
        // matching reached the window, apart from its key handler.
        connect(command, &QAction::triggered, [this] { inputs << QStringLiteral("shortcut"); });
        resize(200, 100);
        show();
    }
    // Sends each kind of input to the window as the user would.
    void useEachWay()
    {
        // The window is made active first; a window-context shortcut is matched only for the
        // active window.
        activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
        QTest::keyClick(this, Qt::Key_Right);
        QTest::keyClick(this, Qt::Key_R, Qt::ControlModifier);
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("é"));
        QCoreApplication::sendEvent(this, &typed);
        QTest::mouseClick(this, Qt::LeftButton);
        doubleClick(this, Qt::LeftButton);
        turnWheel(this);
    }
    QStringList taken() const
    {
        // A set counts each kind once; a double-click also brings presses. Sorting makes the list
        // comparable with a fixed one.
        QStringList kinds = inputs.values();
        kinds.sort();
        return kinds;
    }
    QSet<QString> inputs; // the kinds of input taken

protected:
    void keyPressEvent(QKeyEvent*) override { inputs << QStringLiteral("key"); }
    void inputMethodEvent(QInputMethodEvent*) override { inputs << QStringLiteral("typed"); }
    void mousePressEvent(QMouseEvent*) override { inputs << QStringLiteral("press"); }
    void mouseDoubleClickEvent(QMouseEvent*) override { inputs << QStringLiteral("double-click"); }
    void wheelEvent(QWheelEvent*) override { inputs << QStringLiteral("wheel"); }
};

} // namespace

TEST(PromptAskOver, AnswersForTheWindowOnlyWhileItIsOpenAndLetsItsCloseThrough)
{
    struct Case
    {
        const char* label;
        std::function<void(QPointer<QWidget>&, QMessageBox*)> user; // with the question up
        // nullopt means the callback must not run at all.
        std::optional<bool> answer;
    };
    const Case cases[] = {
        {"the action button",
         [](auto&, QMessageBox* box) { ShownQuestion::answer(box, QMessageBox::AcceptRole); }, true},
        {"the cancel button",
         [](auto&, QMessageBox* box) { ShownQuestion::answer(box, QMessageBox::RejectRole); }, false},
        {"Return: the action button", [](auto&, QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); },
         true},
        {"Escape: the cancel button", [](auto&, QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
         false},
        {"the user's close of the question: as Escape",
         [](auto&, QMessageBox* box) { WindowSystemInput::close(box->windowHandle()); }, false},
        // The quit closes every window, the question before its window or after it.
        {"the program's close of the question", [](auto&, QMessageBox* box) { box->close(); }, std::nullopt},
        {"the window closed", [](QPointer<QWidget>& window, QMessageBox*) { window->close(); }, std::nullopt},
        {"the window hidden", [](QPointer<QWidget>& window, QMessageBox*) { window->hide(); }, std::nullopt},
        {"the window deleted", [](QPointer<QWidget>& window, QMessageBox*) { delete window.data(); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A QPointer becomes null when the window is deleted, so the later delete of data() is a
        // delete of nullptr, which does nothing.
        QPointer<QWidget> window = new QWidget;
        window->show();
        bool modal = false;
        int answers = 0;
        std::optional<bool> answer;
        const bool hung = ShownQuestion::whileUp(
            [&] {
                Prompt::askOver(window, kQuestion, [&](bool given) {
                    ++answers;
                    answer = given;
                });
            },
            /*exposed=*/false,
            [&](QMessageBox* box) {
                // Modality is sampled while the question is up, before the user's action can end
                // it.
                modal = QGuiApplication::modalWindow() != nullptr;
                c.user(window, box);
            });
        ASSERT_FALSE(hung) << "the question outlived what should have ended it: hung";
        EXPECT_EQ(answer, c.answer);
        // Guards against the answer being given twice, for example by a button and then by the
        // close.
        EXPECT_LE(answers, 1);
        EXPECT_FALSE(modal) << "Qt's modality drops the window system's close of the window";
        EXPECT_EQ(ShownQuestion::find(), nullptr) << "the question stayed";
        delete window.data();
    }
}

TEST(PromptAskOver, TheUsersInputReachesOnlyTheQuestionWhileItIsUp)
{
    CountingWindow asking;
    CountingWindow other;
    // Starts non-empty, so the final check fails if the user function never ran.
    QStringList takenUnder{QStringLiteral("nothing sent")};
    std::optional<bool> answer;
    const bool hung = ShownQuestion::whileUp(
        [&] { Prompt::askOver(&asking, kQuestion, [&](bool given) { answer = given; }); }, /*exposed=*/false,
        [&](QMessageBox* box) {
            asking.useEachWay();
            other.useEachWay();
            takenUnder = asking.taken() + other.taken();
            // The box is activated again after the windows took the focus, so Return reaches the
            // question.
            box->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, Qt::Key_Return);
        });
    ASSERT_FALSE(hung) << "the question did not take its own keys: hung";
    EXPECT_EQ(answer, true);
    EXPECT_EQ(takenUnder, QStringList()) << "a window took input from under the question";

    // The same input reaches the windows once the question is over.
    const QStringList everyKind{"double-click", "key", "press", "shortcut", "typed", "wheel"};
    asking.useEachWay();
    other.useEachWay();
    EXPECT_EQ(asking.taken(), everyKind);
    EXPECT_EQ(other.taken(), everyKind);
}

TEST(PromptAskOver, AModalBoxShownUnderAQuestionTakesItsInput)
{
    QWidget window;
    window.show();
    bool answered = false;
    // askOver returns while its question is still up, which the find below checks.
    Prompt::askOver(&window, kQuestion, [&](bool) { answered = true; });
    ASSERT_NE(ShownQuestion::find(&window), nullptr);
    QMessageBox message;
    message.setText(QStringLiteral("Something happened."));
    bool hung = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // Polls each loop turn until exec has shown the message, then stops and sends a single
        // Escape.
        if (!message.isVisible())
            return;
        user.stop();
        QTest::keyClick(&message, Qt::Key_Escape);
    });
    // Only a hang reaches this bound.
    QTimer bound;
    QObject::connect(&bound, &QTimer::timeout, [&] {
        hung = true;
        // done(0) ends exec, so a hang ends as a failed assertion and the test goes on.
        message.done(0);
    });
    user.start();
    bound.start(60000);
    message.exec();
    ASSERT_FALSE(hung) << "the message did not take its Escape: hung";
    EXPECT_NE(ShownQuestion::find(&window), nullptr) << "the message ended the question";
    EXPECT_FALSE(answered);
    window.close();
}
