/*
 * Builds the Preferences window from a table of control designs and ties each control either to a
 * setter of the library window's thumbnail grid or to a modPrefs global. The constructor keeps a
 * fixed order: createControls makes the controls and fills the member pointers, bindHandlers
 * connects them, openControls and Event_Open load the current values, and orderTabStops chains the
 * focusable ones. While the window is open, each change reaches the grid or its global at once; OK
 * and every close call modPrefs::WriteAllPrefs.
 */
#include "app/frmPrefs.h"

#include "app/PrefRange.h"
#include "app/modPrefs.h"
#include "controls/ColorsPicker.h"
#include "controls/FixedWindow.h"
#include "controls/TolThumbnailView.h"
#include "controls/UpDownArrows.h"
#include "library/frmMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

// Which widget makeControl builds for a design; RightLabel is a label aligned right, used for the
// text-size number.
enum class Kind
{
    GroupBox,
    Label,
    RightLabel,
    ColourWell,
    Arrows,
    Slider,
    CheckBox,
    PushButton
};

// One control as the table describes it; its name doubles as the object name that createControls,
// designNamed and orderTabStops look it up by.
struct ControlDesign
{
    const char* name;
    Kind kind;
    const char* inside; // the group box that holds it; null for the window itself
    QRect place;        // in the window's content area, also inside a group box
    int tab;            // tab order within its container
    const char* text;
    PrefRange range{0, 0}; // sliders: range and position; check boxes: value 1 is on
    int value = 0;
};

// The size slider has a position for each thumbnail size it offers.
constexpr int kZoomPositions = static_cast<int>(std::size(PrefRanges::kZoomAtPosition));

// Every control in the order the window creates it.
const ControlDesign kControls[] = {
    {"GroupBox3", Kind::GroupBox, nullptr, {475, 124, 230, 127}, 11, "eBook Reader Options"},
    {"StaticText10", Kind::Label, "GroupBox3", {498, 151, 116, 20}, 0, "Background Color"},
    {"colReaderTextBack", Kind::ColourWell, "GroupBox3", {632, 151, 53, 21}, 1, ""},
    {"StaticText11", Kind::Label, "GroupBox3", {498, 184, 116, 20}, 2, "Text Color"},
    {"colReaderTextFontColor", Kind::ColourWell, "GroupBox3", {632, 184, 53, 21}, 3, ""},
    {"arrowsFontSize", Kind::Arrows, "GroupBox3", {672, 215, 13, 23}, 4, ""},
    {"lbleBookFontSize", Kind::RightLabel, "GroupBox3", {632, 217, 35, 20}, 5, "12"},
    {"StaticText13", Kind::Label, "GroupBox3", {498, 217, 100, 20}, 6, "Text Size"},
    {"GroupBox1", Kind::GroupBox, nullptr, {20, 14, 443, 217}, 3, "Book Thumbnail Options"},
    {"slidZoom", Kind::Slider, "GroupBox1", {43, 63, 187, 16}, 0, "", {1, kZoomPositions}, 2},
    {"StaticText1", Kind::Label, "GroupBox1", {43, 38, 100, 20}, 1, "Thumbnail Size"},
    {"StaticText2", Kind::Label, "GroupBox1", {43, 91, 116, 20}, 2, "Background Color"},
    {"colBack", Kind::ColourWell, "GroupBox1", {177, 91, 53, 21}, 3, ""},
    {"StaticText3", Kind::Label, "GroupBox1", {43, 124, 116, 20}, 4, "Text Color"},
    {"colText", Kind::ColourWell, "GroupBox1", {177, 124, 53, 21}, 5, ""},
    {"StaticText4", Kind::Label, "GroupBox1", {43, 157, 116, 20}, 6, "Selection Color"},
    {"colSelection", Kind::ColourWell, "GroupBox1", {177, 157, 53, 21}, 7, ""},
    {"colSelectionText", Kind::ColourWell, "GroupBox1", {177, 190, 53, 21}, 8, ""},
    {"StaticText5", Kind::Label, "GroupBox1", {43, 190, 122, 20}, 9, "Selected Text Color"},
    {"chkShadow", Kind::CheckBox, "GroupBox1", {252, 38, 198, 20}, 10, "Thumbnails Have Shadows"},
    {"colShadow", Kind::ColourWell, "GroupBox1", {386, 70, 53, 21}, 11, ""},
    {"StaticText6", Kind::Label, "GroupBox1", {252, 70, 122, 20}, 12, "Shadow Color"},
    {"StaticText7", Kind::Label, "GroupBox1", {252, 102, 100, 20}, 13, "Shadow Offset"},
    {"slidShadowOffset",
     Kind::Slider,
     "GroupBox1",
     {252, 127, 187, 16},
     14,
     "",
     PrefRanges::kShadowOffset,
     1},
    {"slidSpacingHor", Kind::Slider, "GroupBox1", {252, 182, 187, 16}, 15, "", PrefRanges::kThumbSpacing, 1},
    {"StaticText8", Kind::Label, "GroupBox1", {252, 157, 161, 20}, 16, "Thumbnail Spacing"},
    {"PushButton1", Kind::PushButton, nullptr, {625, 263, 80, 28}, 0, "OK"},
    {"GroupBox2", Kind::GroupBox, nullptr, {475, 14, 230, 97}, 5, "Comic Reader Options"},
    {"StaticText9", Kind::Label, "GroupBox2", {498, 42, 116, 20}, 0, "Background Color"},
    {"colReaderBAck", Kind::ColourWell, "GroupBox2", {632, 42, 53, 21}, 1, ""},
    {"CheckBox1", Kind::CheckBox, "GroupBox2", {498, 75, 197, 20}, 2, "Auto-Bookmark Comics"},
    {"chkCollectionStyle",
     Kind::CheckBox,
     nullptr,
     {43, 243, 180, 20},
     6,
     "Custom Collection Style",
     {0, 0},
     1},
};

// Used only with names the table holds, namely the group boxes' names taken from the controls
// inside them.
const ControlDesign& designNamed(const char* name)
{
    return *std::find_if(std::begin(kControls), std::end(kControls),
                         [name](const ControlDesign& c) { return qstrcmp(c.name, name) == 0; });
}

// Only these kinds join the tab chain; group boxes, labels and the text-size arrows are left out.
bool takesFocus(Kind kind)
{
    return kind == Kind::ColourWell || kind == Kind::Slider || kind == Kind::CheckBox ||
           kind == Kind::PushButton;
}

// Each of the eight kinds returns a new widget parented to the container; the caller names and
// places it.
QWidget* makeControl(const ControlDesign& c, QWidget* container)
{
    const QString text = QString::fromLatin1(c.text);
    switch (c.kind) {
    case Kind::GroupBox:
        return new QGroupBox(text, container);
    case Kind::Label:
    case Kind::RightLabel: {
        auto* label = new QLabel(text, container);
        label->setAlignment((c.kind == Kind::RightLabel ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return label;
    }
    case Kind::ColourWell:
        return new ColorsPicker(container);
    case Kind::Arrows:
        return new UpDownArrows(container);
    case Kind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, container);
        // slidZoom gets positions 1 to 5 and starts at 2; the offset and spacing sliders run from
        // 1 to 25 and start at 1.
        slider->setRange(c.range.lowest, c.range.highest);
        slider->setValue(c.value);
        slider->setSingleStep(1);
        slider->setPageStep(20);
        slider->setTracking(true); // every position while dragging, not only the last
        return slider;
    }
    case Kind::CheckBox: {
        auto* box = new QCheckBox(text, container);
        // chkCollectionStyle starts checked from its design value 1; Event_Open then sets it from
        // the saved preference.
        box->setChecked(c.value == 1);
        return box;
    }
    case Kind::PushButton: {
        auto* button = new QPushButton(text, container);
        // Not auto-default, so the button does not become the default one just by taking the
        // focus.
        button->setAutoDefault(false);
        return button;
    }
    }
    return nullptr;
}

// The library window's grid, reached afresh by every handler.
TolThumbnailView& grid()
{
    return *frmMain::instance()->theThumbnailView;
}

} // namespace

frmPrefs* frmPrefs::instance()
{
    // The QPointer turns null once the window is destroyed, so the next call can build a fresh
    // window through FixedWindow::instance.
    static QPointer<frmPrefs> window;
    return FixedWindow::instance(window, [] { return new frmPrefs; });
}

frmPrefs::frmPrefs()
{
    FixedWindow::setUp(*this, QStringLiteral("Preferences"), QSize(741, 311));
    // The order matters: bindHandlers connects the member pointers that createControls fills,
    // values are loaded only once the handlers are bound, and the tab chain is built last, from
    // the finished controls.
    createControls();
    bindHandlers();
    openControls();
    Event_Open();
    orderTabStops();
}

void frmPrefs::createControls()
{
    for (const ControlDesign& c : kControls) {
        // The container is found by name among the controls already made, so the table must list
        // each group box before the controls it holds, as it does.
        QWidget* container = c.inside ? findChild<QWidget*>(QLatin1String(c.inside)) : this;
        QWidget* control = makeControl(c, container);
        control->setObjectName(QLatin1String(c.name));
        // A group box places its controls from its own corner.
        const QPoint origin = container == this ? QPoint() : container->pos();
        // Example: StaticText10 at (498, 151) inside GroupBox3 at (475, 124) is placed at (23, 27)
        // within the box.
        control->setGeometry(c.place.translated(-origin));
    }
    // Looks each member up by its name and by the member's own pointer type, so a name that
    // belongs to another widget type leaves the member null.
    const auto named = [this](auto*& member, const char* name) {
        member = findChild<std::remove_reference_t<decltype(*member)>*>(QLatin1String(name));
    };
    named(colReaderTextBack, "colReaderTextBack");
    named(colReaderTextFontColor, "colReaderTextFontColor");
    named(arrowsFontSize, "arrowsFontSize");
    named(lbleBookFontSize, "lbleBookFontSize");
    named(slidZoom, "slidZoom");
    named(colBack, "colBack");
    named(colText, "colText");
    named(colSelection, "colSelection");
    named(colSelectionText, "colSelectionText");
    named(chkShadow, "chkShadow");
    named(colShadow, "colShadow");
    named(slidShadowOffset, "slidShadowOffset");
    named(slidSpacingHor, "slidSpacingHor");
    named(PushButton1, "PushButton1");
    named(colReaderBAck, "colReaderBAck");
    named(CheckBox1, "CheckBox1");
    named(chkCollectionStyle, "chkCollectionStyle");
}

void frmPrefs::bindHandlers()
{
    // Pairs each colour well with its open and change handlers, so one loop connects all eight
    // wells.
    const struct
    {
        ColorsPicker* well;
        void (frmPrefs::*open)();
        void (frmPrefs::*changed)();
    } wells[] = {
        {colReaderTextBack, &frmPrefs::colReaderTextBack_Open, &frmPrefs::colReaderTextBack_Changed},
        {colReaderTextFontColor, &frmPrefs::colReaderTextFontColor_Open,
         &frmPrefs::colReaderTextFontColor_Changed},
        {colBack, &frmPrefs::colBack_Open, &frmPrefs::colBack_Changed},
        {colText, &frmPrefs::colText_Open, &frmPrefs::colText_Changed},
        {colSelection, &frmPrefs::colSelection_Open, &frmPrefs::colSelection_Changed},
        {colSelectionText, &frmPrefs::colSelectionText_Open, &frmPrefs::colSelectionText_Changed},
        {colShadow, &frmPrefs::colShadow_Open, &frmPrefs::colShadow_Changed},
        {colReaderBAck, &frmPrefs::colReaderBAck_Open, &frmPrefs::colReaderBAck_Changed},
    };
    for (const auto& w : wells) {
        connect(w.well, &ColorsPicker::Open, this, w.open);
        connect(w.well, &ColorsPicker::Changed, this, w.changed);
    }
    connect(arrowsFontSize, &UpDownArrows::Up, this, &frmPrefs::arrowsFontSize_Up);
    connect(arrowsFontSize, &UpDownArrows::Down, this, &frmPrefs::arrowsFontSize_Down);
    // With tracking on, each slider's handler runs at every position passed while dragging.
    connect(slidZoom, &QSlider::valueChanged, this, &frmPrefs::slidZoom_ValueChanged);
    connect(slidShadowOffset, &QSlider::valueChanged, this, &frmPrefs::slidShadowOffset_ValueChanged);
    connect(slidSpacingHor, &QSlider::valueChanged, this, &frmPrefs::slidSpacingHor_ValueChanged);
    // Check boxes act on the user's clicks only, not on the values the window loads into them.
    connect(chkShadow, &QCheckBox::clicked, this, &frmPrefs::chkShadow_Action);
    connect(CheckBox1, &QCheckBox::clicked, this, &frmPrefs::CheckBox1_Action);
    connect(chkCollectionStyle, &QCheckBox::clicked, this, &frmPrefs::chkCollectionStyle_Action);
    connect(PushButton1, &QPushButton::clicked, this, &frmPrefs::PushButton1_Action);
}

// Each control's own open handling, in the order the controls were made.
void frmPrefs::openControls()
{
    for (ColorsPicker* well : findChildren<ColorsPicker*>())
        well->Event_Open();
    // The size slider is set from the grid's zoom, and the auto-bookmark box from its global.
    slidZoom_Open();
    CheckBox1_Open();
}

// Tab moves through the window's containers in their order and through each one's controls in
// theirs.
void frmPrefs::orderTabStops()
{
    struct Stop
    {
        int containerTab;
        int ownTab;
        QWidget* control;
    };
    std::vector<Stop> stops;
    for (const ControlDesign& c : kControls) {
        if (!takesFocus(c.kind))
            continue;
        QWidget* control = findChild<QWidget*>(QLatin1String(c.name));
        // A control in a group box sorts by the box's tab, then by its own; a window-level control
        // sorts by its own tab, and -1 puts it ahead of any box contents that share that number.
        if (c.inside)
            stops.push_back({designNamed(c.inside).tab, c.tab, control});
        else
            stops.push_back({c.tab, -1, control});
    }
    std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        // The resulting order: PushButton1 (0), GroupBox1's controls (3), GroupBox2's (5),
        // chkCollectionStyle (6), then GroupBox3's (11).
        return std::tie(a.containerTab, a.ownTab) < std::tie(b.containerTab, b.ownTab);
    });
    // Chaining each stop to the next fixes the whole tab order in one pass.
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].control, stops[i].control);
}

void frmPrefs::Event_Open()
{
    // Loading shows each value without acting on it: opening changes neither the grid nor a global.
    const QSignalBlocker offset(slidShadowOffset);
    // With the blocker above, this holds the two sliders' valueChanged until the method ends; the
    // check boxes need none because their handlers answer clicks only, and slidZoom is blocked in
    // slidZoom_Open.
    const QSignalBlocker spacing(slidSpacingHor);
    // The thumbnail colours, shadow and spacing are read from the grid itself, while the reader
    // settings come from modPrefs globals.
    colBack->SetColors({grid().BackGroundColor()});
    colReaderBAck->SetColors({modPrefs::prefReaderBGColor});
    colSelection->SetColors({grid().SelectionColor()});
    colSelectionText->SetColors({grid().SelectionTextColor()});
    colShadow->SetColors({grid().ThumbShadowColor()});
    colText->SetColors({grid().TextColor()});
    slidShadowOffset->setValue(grid().ThumbShadowDistance());
    slidSpacingHor->setValue(grid().ThumbSpacingHorizontal());
    chkShadow->setChecked(grid().DrawThumbShadow());
    chkCollectionStyle->setChecked(modPrefs::prefUseCustomCollection);
    colReaderTextBack->SetColors({modPrefs::prefeBookGBColor});
    colReaderTextFontColor->SetColors({modPrefs::prefeBookTextColor});
    showTextSize();
    update();
}

void frmPrefs::closeEvent(QCloseEvent* event)
{
    // Every close, by OK or by the close box, calls WriteAllPrefs before the close is accepted.
    Event_Close();
    event->accept();
}

void frmPrefs::Event_Close()
{
    modPrefs::WriteAllPrefs();
}

void frmPrefs::PushButton1_Action()
{
    // Writes the preferences, schedules repaints of the library window and its grid, then closes,
    // which runs closeEvent as well.
    modPrefs::WriteAllPrefs();
    frmMain::instance()->update();
    grid().update();
    close();
}

void frmPrefs::slidZoom_Open()
{
    using PrefRanges::kZoomAtPosition;
    // Looks up the grid's current zoom among the sizes the slider offers.
    const int* at = std::find(std::begin(kZoomAtPosition), std::end(kZoomAtPosition), grid().Zoom());
    // A size no position stands for keeps the slider where it is and the grid at its size.
    if (at == std::end(kZoomAtPosition))
        return;
    const QSignalBlocker loading(slidZoom);
    // Positions count from 1, so a zoom of 128, at index 2, puts the slider at 3; the blocker
    // keeps this load from setting the zoom again.
    slidZoom->setValue(static_cast<int>(at - std::begin(kZoomAtPosition)) + 1);
}

void frmPrefs::slidZoom_ValueChanged()
{
    // Turns the position back into a size: position 3 gives kZoomAtPosition[2], 128, and the
    // slider's range of 1 to 5 keeps the index inside the table.
    const int zoom = PrefRanges::kZoomAtPosition[slidZoom->value() - 1];
    grid().setZoom(zoom);
    // Unlike the other grid settings here, the zoom is also kept in a modPrefs global.
    modPrefs::prefZoom = zoom;
}

void frmPrefs::chkShadow_Action()
{
    // Reads the box's state after the click, which Qt has already toggled.
    grid().setDrawThumbShadow(chkShadow->isChecked());
}

void frmPrefs::slidShadowOffset_ValueChanged()
{
    grid().setThumbShadowDistance(slidShadowOffset->value());
}

// The one spacing slider sets the gaps between columns and between rows alike.
void frmPrefs::slidSpacingHor_ValueChanged()
{
    grid().setThumbSpacingHorizontal(slidSpacingHor->value());
    grid().setThumbSpacingVertical(slidSpacingHor->value());
}

void frmPrefs::CheckBox1_Open()
{
    // Setting the box here runs no handler, since CheckBox1 answers clicked only.
    CheckBox1->setChecked(modPrefs::prefAutoBookmark);
}

void frmPrefs::CheckBox1_Action()
{
    // This one setting is written to the file at once; the others wait for OK or a close.
    modPrefs::prefAutoBookmark = CheckBox1->isChecked();
    modPrefs::WriteAllPrefs();
}

void frmPrefs::chkCollectionStyle_Action()
{
    modPrefs::prefUseCustomCollection = chkCollectionStyle->isChecked();
    // Only the collections list's viewport is repainted, so its items redraw in the chosen style.
    frmMain::instance()->listCollections->viewport()->update();
}

void frmPrefs::showTextSize()
{
    lbleBookFontSize->setText(QString::number(modPrefs::prefeBookTextSize));
}

// The arrows keep the text size within its range.
void frmPrefs::arrowsFontSize_Up()
{
    // Example: at 40, the highest size, Up returns without a change; from 39 it goes to 40 and the
    // label shows it.
    if (modPrefs::prefeBookTextSize >= PrefRanges::kTextSize.highest)
        return;
    ++modPrefs::prefeBookTextSize;
    showTextSize();
}

void frmPrefs::arrowsFontSize_Down()
{
    // Down stops the same way at the lowest size, 5.
    if (modPrefs::prefeBookTextSize <= PrefRanges::kTextSize.lowest)
        return;
    --modPrefs::prefeBookTextSize;
    showTextSize();
}

// Every colour well is a single-colour well that stores its colour in one place.
void frmPrefs::colReaderTextBack_Open()
{
    // Each well's open handler limits it to one colour, and GetColor gives that colour to the
    // well's change handler.
    colReaderTextBack->AllowMultipleColors(false);
}

void frmPrefs::colReaderTextBack_Changed()
{
    // The eBook reader colours go to modPrefs globals, not to the grid.
    modPrefs::prefeBookGBColor = colReaderTextBack->GetColor();
}

void frmPrefs::colReaderTextFontColor_Open()
{
    colReaderTextFontColor->AllowMultipleColors(false);
}

void frmPrefs::colReaderTextFontColor_Changed()
{
    modPrefs::prefeBookTextColor = colReaderTextFontColor->GetColor();
}

void frmPrefs::colBack_Open()
{
    colBack->AllowMultipleColors(false);
}

void frmPrefs::colBack_Changed()
{
    // The thumbnail colours go straight to the grid rather than to a global.
    grid().setBackGroundColor(colBack->GetColor());
}

void frmPrefs::colText_Changed()
{
    grid().setTextColor(colText->GetColor());
}

void frmPrefs::colText_Open()
{
    colText->AllowMultipleColors(false);
}

void frmPrefs::colSelection_Open()
{
    colSelection->AllowMultipleColors(false);
}

void frmPrefs::colSelection_Changed()
{
    grid().setSelectionColor(colSelection->GetColor());
}

void frmPrefs::colSelectionText_Open()
{
    colSelectionText->AllowMultipleColors(false);
}

void frmPrefs::colSelectionText_Changed()
{
    grid().setSelectionTextColor(colSelectionText->GetColor());
}

void frmPrefs::colShadow_Open()
{
    colShadow->AllowMultipleColors(false);
}

void frmPrefs::colShadow_Changed()
{
    grid().setThumbShadowColor(colShadow->GetColor());
}

void frmPrefs::colReaderBAck_Open()
{
    colReaderBAck->AllowMultipleColors(false);
}

void frmPrefs::colReaderBAck_Changed()
{
    modPrefs::prefReaderBGColor = colReaderBAck->GetColor();
}
