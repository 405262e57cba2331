#include "library/frmMain.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
// Each test starts without a library window, as a run does. The window is one per process, and what
// a test leaves in it (shown, resized, a device listed, an activation still to come, the dialogs over
// it) would otherwise be where the next test starts, whichever that is.
class FreshLibraryWindow : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (frmMain::exists())
            delete frmMain::instance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLibraryWindow);
    return true;
}();
} // namespace
