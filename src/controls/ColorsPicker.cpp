/*
 * Draws and drives the colour well. Each paint works out the swatch cells from the frame width and
 * records their left edges in ItemList, and the press, drag and release handlers hit-test against
 * those edges to add, remove, pick, move or copy colours. A left press reaches Event_MouseDown
 * through mousePressEvent, and its answer, kept in m_pressClaimed, decides whether the moves and
 * the release that follow reach Event_MouseDrag and Event_MouseUp. Every well shares one
 * colour-dialog function, and colours that come from SetColors or the dialog are stored as opaque
 * RGB.
 */
#include "controls/ColorsPicker.h"

#include "controls/PictureMask.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>

namespace {

const QColor kBlack(0, 0, 0);
const QString kAddPrompt = QStringLiteral("Add a new color");
const QString kSelectPrompt = QStringLiteral("Select a new color");
// How long a key press shows the frame pressed: two ticks of 1/60 s.
constexpr unsigned long kKeyPressShowMs = 2 * 1000 / 60;

// A function-local static, built on first use and shared by every well; while it is empty,
// askForColor falls back to QColorDialog.
ColorsPicker::ColorDialog& colorDialog()
{
    static ColorsPicker::ColorDialog dialog;
    return dialog;
}

// Colours are plain 24-bit RGB, whatever form the dialog hands back.
QColor rgb24(const QColor& colour)
{
    // Going through QRgb turns any colour spec into RGB with full alpha.
    return QColor(colour.rgb());
}

// A round 10 x 10 button: a grey disc, two-thirds opaque, with a white minus, or plus whose
// middle is mostly see-through.
QImage buttonPicture(bool plus)
{
    const int w = 10;
    const int h = 10;
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(QColor(0xBB, 0xBB, 0xBB));
    QImage mask(w, h, QImage::Format_RGB32);
    mask.fill(Qt::white);
    {
        QPainter g(&picture);
        // The minus bar is 6 x 2, starting at x 2 on rows 4 and 5.
        g.fillRect(2, h / 2 - 1, w - 4, 2, Qt::white);
        if (plus)
            g.fillRect(w / 2 - 1, 2, 2, h - 4, Qt::white);
        QPainter m(&mask);
        m.setPen(Qt::NoPen);
        m.setBrush(QColor(0x55, 0x55, 0x55));
        m.drawEllipse(QRect(0, 0, w, h));
        if (plus) {
            // For the plus only, a lighter 4 x 2 and 2 x 4 cross goes on the mask, one pixel
            // inside each end of the bars.
            m.fillRect(3, h / 2 - 1, w - 6, 2, QColor(0xCC, 0xCC, 0xCC));
            m.fillRect(w / 2 - 1, 3, 2, h - 6, QColor(0xCC, 0xCC, 0xCC));
        }
    }
    return applyMask(picture, mask);
}

// The lower bound is tested first, so a range too small for the box keeps it at the lower bound.
int limited(int value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

} // namespace

ColorsPicker::ColorsPicker(QWidget* parent) : QWidget(parent)
{
    // The background is filled before every paint, so the gaps between swatches show it.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void ColorsPicker::setColorDialog(ColorDialog dialog)
{
    colorDialog() = std::move(dialog);
}

void ColorsPicker::Event_Open()
{
    // The pictures are made before AllowMultipleColors, which sets iOffsetLeft from pAdd's width:
    // 10 + 1 gives 11.
    pRemove = buttonPicture(/*plus=*/false);
    pAdd = buttonPicture(/*plus=*/true);
    AllowMultipleColors(true);
    // The list is set directly, so opening raises no Changed.
    ColorList = {kBlack};
    emit Open();
}

QList<QColor> ColorsPicker::GetColors() const
{
    return ColorList;
}

void ColorsPicker::SetColors(const QList<QColor>& colors)
{
    ColorList.clear();
    for (const QColor& c : colors)
        ColorList.append(rgb24(c));
    if (ColorList.isEmpty())
        ColorList.append(kBlack);
}

void ColorsPicker::SetColors(std::initializer_list<QColor> colors)
{
    SetColors(QList<QColor>(colors));
}

QColor ColorsPicker::GetColor() const
{
    // An empty list, as before Event_Open, answers black.
    return ColorList.value(0, kBlack);
}

int ColorsPicker::ColorCount() const
{
    return static_cast<int>(ColorList.size());
}

void ColorsPicker::AllowMultipleColors(bool value)
{
    // Returning early keeps a repeated call from resetting the focus policy and repainting.
    if (value == bAllowMultipleColors)
        return;
    // Only the single-colour well is a push button that the keyboard can reach.
    setFocusPolicy(value ? Qt::NoFocus : Qt::StrongFocus);
    // In multi-colour mode the frame starts after the add button and a one-pixel gap. Before
    // Event_Open, pAdd's width is 0.
    iOffsetLeft = value ? pAdd.width() + 1 : 0;
    bAllowMultipleColors = value;
    if (isVisible())
        repaint();
}

int ColorsPicker::shownColorCount() const
{
    // Single-colour mode draws and hit-tests one cell, whatever the list holds.
    return bAllowMultipleColors ? ColorCount() : 1;
}

void ColorsPicker::Draw()
{
    repaint();
}

void ColorsPicker::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    Event_Paint(g);
}

void ColorsPicker::Event_Paint(QPainter& g)
{
    // n is the last shown index, not the count.
    const int n = shownColorCount() - 1;
    int areaWidth = width();
    bool removeButtons = false;
    if (bAllowMultipleColors) {
        areaWidth = width() - (pAdd.width() + 1);
        g.drawImage(0, (height() - pAdd.height()) / 2, pAdd);
        // Remove buttons need at least two swatches.
        removeButtons = n > 0;
    }
    DrawRect(g, iOffsetLeft, areaWidth);

    // The frame width less 4 for the bevel is shared by the swatches: a 100-pixel frame with three
    // colours gives cells of 32.0.
    const double cell = (areaWidth - 4) / double(n + 1);
    // Remove buttons appear only when a cell has room: wider than 14, or wider than 12 in a well
    // taller than 16.
    removeButtons = removeButtons && (cell > 14 || (height() > 16 && cell > 12));
    // Kept so that Event_MouseDown tests only remove buttons that were actually drawn.
    bHasRemoveButtons = removeButtons;
    // Rebuilt on each paint with one left edge per shown swatch.
    ItemList.resize(n + 1);
    double x = iOffsetLeft;
    for (int i = 0; i <= n; ++i) {
        const QColor colour = ColorList.value(i, kBlack);
        // Each edge is truncated, but x stays a double so the fractions do not add up across
        // cells.
        ItemList[i] = static_cast<int>(x);
        // With a cell of 32 the swatch is 30 wide and starts at x + 3.
        const int swatchWidth = static_cast<int>(cell - 2);
        if (swatchWidth > 0 && height() > 6)
            g.fillRect(static_cast<int>(x + 3), 3, swatchWidth, height() - 6, colour);
        if (removeButtons)
            g.drawImage(static_cast<int>(x + 2), 2, pRemove);
        x += cell;
        // Closes the column that whole pixels can leave open at the swatch's right edge.
        if (height() > 6)
            g.fillRect(static_cast<int>(x), 3, 1, height() - 6, colour);
    }

    // The picked-up swatch follows the pointer as an 8 x 8 chip at the box position that
    // Event_MouseDrag clamped.
    if (bDoingDrag) {
        g.fillRect(iBoxX, iBoxY, 8, 8, ColorList.value(iIndexClicked, kBlack));
        g.setPen(QColor(0x7F, 0x7F, 0x7F));
        g.setBrush(Qt::NoBrush);
        // A stroked rectangle covers its size plus the pen: this outline is 10 x 10.
        g.drawRect(iBoxX - 1, iBoxY - 1, 9, 9);
    }
}

void ColorsPicker::DrawRect(QPainter& g, int left, int width)
{
    // The frame is the current style's button bevel drawn over the given span.
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(left, 0, width, height());
    // Only an enabled well in the active window shows itself pressed.
    const bool live =
        option.state.testFlag(QStyle::State_Enabled) && option.state.testFlag(QStyle::State_Active);
    option.state |= bIsDown && live ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &g, this);
}

void ColorsPicker::MoveColor(int fromIndex, int toIndex)
{
    // Out-of-range indexes do nothing, because QList::move requires both indexes to be in range.
    if (fromIndex < 0 || fromIndex >= ColorCount() || toIndex < 0 || toIndex >= ColorCount())
        return;
    // The items in between shift: moving 0 to 2 in A B C gives B C A.
    ColorList.move(fromIndex, toIndex);
    Draw();
}

void ColorsPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Other buttons are left to the parent widget.
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    m_pressClaimed = Event_MouseDown(at.x(), at.y());
}

// A quick second press is a press like any other.
void ColorsPicker::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void ColorsPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressClaimed || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    Event_MouseDrag(at.x(), at.y());
}

void ColorsPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressClaimed || event->button() != Qt::LeftButton)
        return;
    // Cleared before Event_MouseUp, which may open a modal dialog.
    m_pressClaimed = false;
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y(), event->modifiers().testFlag(Qt::AltModifier));
}

bool ColorsPicker::Event_MouseDown(int X, int Y)
{
    // Left of the frame is the add button's strip. With a height of 20 the button's top is 5, and
    // a Y from 6 to 16 presses it. The press is never claimed.
    if (bAllowMultipleColors && X < iOffsetLeft) {
        const int top = (height() - pAdd.height()) / 2;
        if (top < Y && Y < top + pAdd.height() + 2)
            addButtonPressed();
        return false;
    }
    iClickX = iMouseX = X;
    iClickY = iMouseY = Y;
    // At -11, the first erase of the drag box covers -12 to -3, which is off the widget.
    iBoxX = iBoxY = -11;
    // Cells drawn before SetColors changed the list are brought up to date before any hit test.
    if (!ItemList.isEmpty() && ItemList.size() != shownColorCount())
        Draw();

    // A single cell acts as a push button: no swatch hit test and no drag.
    if (ItemList.size() == 1) {
        bIsDown = true;
        Draw();
        return true;
    }
    // Scanning from the right, the first cell whose left edge lies left of X is the one pressed;
    // an X on cell 0's edge matches no cell.
    for (int i = static_cast<int>(ItemList.size()) - 1; i >= 0; --i) {
        if (ItemList[i] >= X)
            continue;
        // The remove zone is the 13 pixels from the cell's edge within the top 14 rows; the button
        // picture sits at x + 2 to x + 11.
        if (bHasRemoveButtons && X < ItemList[i] + 13 && Y < 14) {
            bIsDown = false;
            removeButtonPressed(i);
            return false;
        }
        bIsDown = true;
        Draw();
        iIndexClicked = i;
        bDoingDrag = true;
        return true;
    }
    // A press on no cell is still claimed, so its release is still handled.
    return true;
}

void ColorsPicker::addButtonPressed()
{
    // A handler answering true takes over, and the well neither asks for a colour nor adds one.
    if (AddColor && AddColor())
        return;
    const std::optional<QColor> chosen = askForColor(kBlack, kAddPrompt);
    if (!chosen)
        return;
    ColorList.append(rgb24(*chosen));
    Draw();
    emit Changed();
}

void ColorsPicker::removeButtonPressed(int index)
{
    if (RemoveColor && RemoveColor(index))
        return;
    // The last colour is never removed, and an index past the end is ignored.
    if (ColorCount() < 2 || index >= ColorCount())
        return;
    ColorList.removeAt(index);
    Draw();
    emit Changed();
}

void ColorsPicker::Event_MouseDrag(int X, int Y)
{
    // A repeated position is dropped.
    if (X == iMouseX && Y == iMouseY)
        return;
    iMouseX = X;
    iMouseY = Y;
    if (!bAllowMultipleColors) {
        // Like a push button, the frame follows the pointer in and out.
        const bool inside = 0 <= X && X <= width() && 0 <= Y && Y <= height();
        if (inside != bIsDown) {
            bIsDown = inside;
            Draw();
        }
        return;
    }
    // Once the pointer moves, the picked-up swatch stops looking pressed.
    if (bIsDown) {
        bIsDown = false;
        Draw();
    }
    // The box is centred on the pointer and kept inside the frame: an X of 40 puts it at 35.
    const int boxX = limited(X - 5, iOffsetLeft + 3, width() - 11);
    const int boxY = limited(Y - 5, 3, height() - 11);
    if (boxX == iBoxX && boxY == iBoxY)
        return;
    // Only the 10 x 10 areas of the new and old outline are repainted, not the whole well.
    const QRect old(iBoxX - 1, iBoxY - 1, 10, 10);
    iBoxX = boxX;
    iBoxY = boxY;
    repaint(QRect(iBoxX - 1, iBoxY - 1, 10, 10));
    repaint(old);
}

void ColorsPicker::Event_MouseUp(int X, int Y, bool optionKey)
{
    // Only a press that picked up a swatch drops one; a press beside the cells starts nothing.
    const bool swatchPickedUp = bDoingDrag;
    bDoingDrag = false;
    const int n = static_cast<int>(ItemList.size()) - 1;
    bool changed = false;
    // A release at the press point is a click and opens the dialog for the cell under it. In
    // single-colour mode, a release while the frame still shows pressed, with the pointer inside,
    // counts as a click too.
    if ((X == iClickX && Y == iClickY) || (!bAllowMultipleColors && bIsDown)) {
        bIsDown = false;
        Draw();
        for (int i = n; i >= 0; --i) {
            if (ItemList[i] < X) {
                changed = pickColor(i);
                break;
            }
        }
    } else if (n > 0 && swatchPickedUp) {
        bIsDown = false;
        // The target defaults to 0: a release left of cell 1's edge drops the swatch on the first
        // cell.
        int target = 0;
        for (int i = n; i >= 1; --i) {
            if (ItemList[i] < X) {
                target = i;
                break;
            }
        }
        // Both indexes are checked against the list, which handlers may have shortened.
        if (target != iIndexClicked && target < ColorCount() && iIndexClicked < ColorCount()) {
            // Alt copies the colour and leaves the source where it is, so the count does not
            // change.
            if (optionKey)
                ColorList[target] = ColorList[iIndexClicked];
            else
                MoveColor(iIndexClicked, target);
            changed = true;
        }
        // This redraw also erases the chip, since bDoingDrag is now false.
        Draw();
    }
    if (changed)
        emit Changed();
}

bool ColorsPicker::pickColor(int index)
{
    if (index >= ColorCount())
        return false;
    // The dialog starts at the swatch's current colour.
    const std::optional<QColor> chosen = askForColor(ColorList[index], kSelectPrompt);
    if (!chosen)
        return false;
    ColorList[index] = rgb24(*chosen);
    Draw();
    return true;
}

std::optional<QColor> ColorsPicker::askForColor(const QColor& initial, const QString& prompt)
{
    if (colorDialog())
        return colorDialog()(initial, prompt);
    const QColor chosen = QColorDialog::getColor(initial, this, prompt);
    // QColorDialog::getColor returns an invalid colour when the user cancels, which becomes
    // nothing here.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void ColorsPicker::keyPressEvent(QKeyEvent* event)
{
    // Keys the well does not take go to QWidget, which ignores them so the parent can use them.
    if (!Event_KeyDown(event->key()))
        QWidget::keyPressEvent(event);
}

bool ColorsPicker::Event_KeyDown(int key)
{
    // Only single-colour mode reacts to keys.
    if (bAllowMultipleColors)
        return false;
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The frame shows pressed for a moment, as a click would show it.
    bIsDown = true;
    repaint();
    // repaint has already drawn the pressed frame; the sleep blocks the thread for 2000 / 60 = 33
    // ms so it can be seen.
    QThread::msleep(kKeyPressShowMs);
    bIsDown = false;
    Draw();
    if (pickColor(0))
        emit Changed();
    return true;
}
