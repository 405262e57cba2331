#include "LogCapture.h"

#include "controls/HeldInput.h"

#include <qpa/qwindowsysteminterface_p.h>

#include <gtest/gtest.h>

// The toolkit hands its window system's queue to one handler at a time. While another holds it, the
// waits cannot hold the user's input: the log says so, once in a run.
TEST(HeldInput, TheLogSaysOnceThatAnotherHandlerHoldsTheWindowSystemsQueue)
{
    const LogCapture log("quarvel.controls");
    const auto aWait = [] {
        HeldInput::waitBegins();
        HeldInput::waitEnds();
    };
    aWait();
    EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join('|').toStdString();

    QWindowSystemEventHandler other;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&other);
    aWait();
    aWait();
    EXPECT_EQ(QWindowSystemInterfacePrivate::eventHandler, &other) << "the other handler was put out";
    QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(&other);
    ASSERT_EQ(log.warnings.size(), 1) << log.warnings.join('|').toStdString();
    EXPECT_TRUE(log.warnings[0].contains(QStringLiteral("another handler holds the window system's queue")));
}
