/*
 * Checks the About and Welcome windows as a user sees them: each window's title, fixed size and
 * title-bar buttons, every named control's place, text and text size, and the addresses its links
 * open when clicked. The helpers look controls up by object name and tag each failure with that
 * name. The fixture collects the URLs the windows ask to open through a URL-opening guard. After
 * each test it closes both windows and delivers deferred deletes, so a window closed in one test
 * is never handed to the next.
 */
#include "app/frmAbout.h"

#include "UrlOpenerGuard.h"
#include "app/frmFirstRun.h"
#include "controls/PictureResources.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolLinkLabel.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// One expected control, as an object name, a geometry relative to its parent, and a text and pixel
// size that are checked only when non-null and non-zero.
struct Place
{
    const char* name;
    QRect rect;
    const char* text; // null where the text is left open
    int size;         // text size; 0 for the canvas
};

// Every control at its place, with its text and text size.
void expectPlaces(QWidget& window, const std::vector<Place>& places)
{
    for (const Place& p : places) {
        auto* c = window.findChild<QWidget*>(QLatin1String(p.name));
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->geometry(), p.rect) << p.name;
        // A zero size skips the font check; the canvas and the Ok button use it.
        if (p.size) {
            EXPECT_EQ(c->font().pixelSize(), p.size) << p.name;
        }
        if (!p.text)
            continue;
        QString text;
        // Text is read from whichever of the three widget kinds matches; any other kind leaves it
        // empty, so a non-null expected text then fails.
        if (auto* label = qobject_cast<QLabel*>(c))
            text = label->text();
        else if (auto* button = qobject_cast<QPushButton*>(c))
            text = button->text();
        else if (auto* area = qobject_cast<QTextEdit*>(c))
            text = area->toPlainText();
        EXPECT_EQ(text, QString::fromUtf8(p.text)) << p.name;
    }
}

// A fixed size shows as equal minimum and maximum sizes; the window must also offer minimize but
// not maximize, and must not be modal.
void expectFixedDocumentWindow(QWidget& window, const char* title, QSize size)
{
    EXPECT_EQ(window.windowTitle(), title);
    EXPECT_EQ(window.minimumSize(), size);
    EXPECT_EQ(window.maximumSize(), size);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window.isModal());
}

// A click on a link label, released where the test says.
void clickLink(QWidget& window, const char* name, QPoint release = {10, 10})
{
    auto* link = window.findChild<TolLinkLabel*>(QLatin1String(name));
    ASSERT_NE(link, nullptr) << name;
    // The press always lands at (10,10) and only the release point varies, so a release off the
    // label checks that a press alone opens nothing.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(link, Qt::LeftButton, {}, release);
}

class AboutWindows : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Both accessors are called, so a window the test never asked for is created here and
        // closed with the other.
        for (QWidget* window :
             {static_cast<QWidget*>(frmAbout::instance()), static_cast<QWidget*>(frmFirstRun::instance())})
            window->close();
        // The closed windows are destroyed by deferred-delete events; delivering them now finishes
        // that before the next test asks for an instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    UrlOpenerGuard m_browser;
    // Every URL the windows asked to open, in the order of the clicks.
    const QList<QUrl>& m_opened = m_browser.opened;
};

const QUrl kSite(QStringLiteral("https://example.org/quarvel"));
const QUrl kLog(QStringLiteral("https://example.org/quarvel/devlog"));

} // namespace

TEST_F(AboutWindows, AboutShowsTheLogoTheVersionAndTheLinks)
{
    frmAbout& about = *frmAbout::instance();
    EXPECT_EQ(frmAbout::instance(), &about);
    EXPECT_FALSE(about.isVisible()) << "the accessor only creates";
    expectFixedDocumentWindow(about, "About Quarvel", {615, 330});
    expectPlaces(about, {
                            {"Canvas1", {0, 15, 257, 263}, nullptr, 0},
                            {"txtVersion", {264, 15, 351, 25}, "Quarvel 1.2", 15},
                            {"TolLinkLabel1", {264, 52, 201, 20}, "example.org/quarvel", 12},
                            {"TolLinkLabel4", {20, 290, 222, 20}, "Quarvel Development Log", 12},
                            {"EditField1", {264, 84, 331, 110}, nullptr, 11},
                        });
    const QImage logo = PictureResources::TolvaneComicFull();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(about.findChild<TolDBCanvas*>("Canvas1")->backdrop(), logo);
    auto* text = about.findChild<QTextEdit*>("EditField1");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_FALSE(text->toPlainText().isEmpty());
    // The link colour is compared as exact RGB components.
    EXPECT_EQ(about.findChild<TolLinkLabel*>("TolLinkLabel1")->TextColor(), QColor(0, 0, 160));

    about.show();
    clickLink(about, "TolLinkLabel1");
    clickLink(about, "TolLinkLabel4");
    // A release at x=300 is past the label's 201-pixel width, so the expected list holds only two
    // URLs.
    clickLink(about, "TolLinkLabel4", {300, 10}); // released outside: nothing
    EXPECT_EQ(m_opened, QList<QUrl>({kSite, kLog}));
    EXPECT_TRUE(about.isVisible()) << "the window stays open";
}

TEST_F(AboutWindows, WelcomeShowsItsTextsLogoAndLinks)
{
    frmFirstRun& welcome = *frmFirstRun::instance();
    expectFixedDocumentWindow(welcome, "Welcome to Quarvel!", {653, 303});
    expectPlaces(welcome,
                 {
                     {"Canvas1", {0, 14, 257, 263}, nullptr, 0},
                     {"TolLinkLabel1", {453, 223, 180, 20}, "example.org/quarvel", 12},
                     {"TolLinkLabel2", {258, 255, 183, 20}, "Quarvel Development Log", 12},
                     {"StaticText1", {258, 14, 375, 32}, "Welcome to Quarvel!", 20},
                     {"PushButton1", {553, 255, 80, 28}, "Ok", 0},
                     {"EditField1",
                      {258, 58, 375, 153},
                      "Quarvel allows you to read and organize your digital Comic Book collection.\n\n"
                      "With support for CBR, CBZ, Rar and Zip files!",
                      11},
                 });
    EXPECT_FALSE(welcome.findChild<TolDBCanvas*>("Canvas1")->backdrop().isNull());
    EXPECT_FALSE(welcome.findChild<QTextEdit*>("EditField1")->isReadOnly());
    // Only this Welcome link is right-aligned; its text ends at the dialog's right margin, like
    // the Ok button's.
    EXPECT_TRUE(welcome.findChild<TolLinkLabel*>("TolLinkLabel1")->alignment().testFlag(Qt::AlignRight));

    welcome.show();
    clickLink(welcome, "TolLinkLabel2");
    clickLink(welcome, "TolLinkLabel1");
    EXPECT_EQ(m_opened, QList<QUrl>({kLog, kSite}));
    EXPECT_TRUE(welcome.isVisible());
}

TEST_F(AboutWindows, ReturnPressesOkAndClosesTheWelcomeButEscapeDoesNot)
{
    QPointer<frmFirstRun> welcome = frmFirstRun::instance();
    welcome->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(welcome));
    // As default button, Ok is what Return triggers.
    EXPECT_TRUE(welcome->findChild<QPushButton*>("PushButton1")->isDefault());

    QTest::keyClick(welcome, Qt::Key_Escape);
    EXPECT_TRUE(welcome->isVisible());

    // Return clicks the default Ok button, which closes the window; Escape above leaves it open.
    QTest::keyClick(welcome, Qt::Key_Return);
    EXPECT_FALSE(welcome->isVisible());
    // The QPointer holds the old address, so a fresh instance must compare unequal.
    EXPECT_NE(frmFirstRun::instance(), welcome.data()) << "a closed window is not used again";
}

TEST_F(AboutWindows, WelcomeOpensCentredOverTheLibraryWindow)
{
    frmMain* library = frmMain::instance();
    library->setGeometry(100, 80, 900, 600);
    library->show();
    library->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(library));

    frmFirstRun* welcome = frmFirstRun::instance();
    welcome->show();
    // The Manhattan length of the centre offset may be up to 2 to allow for halving odd sizes,
    // e.g. 653 wide has a centre 326.5 from its edge.
    const QPoint offset = welcome->geometry().center() - library->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}
