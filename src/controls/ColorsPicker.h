#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>

class QPainter;

// A colour well: one colour, or a row of colour swatches, inside a bevel frame.
//
// In multi-colour mode (the mode after Event_Open) a round add button stands left of the frame,
// swatches carry round remove buttons while there are two or more, and a swatch dragged onto
// another moves there (or, with Alt held, copies its colour onto it). In single-colour mode the
// well shows its first colour only and acts as a push button: a click, or Space, Return or Enter
// while it has the focus, opens the colour dialog for that colour.
//
// Every change the user makes raises Changed once the list and the drawing are up to date;
// SetColors, AllowMultipleColors and the well's own moves never do.
class ColorsPicker : public QWidget
{
    Q_OBJECT
public:
    // Opens the colour dialog with an initial colour and a prompt; the colour the user confirmed,
    // or nothing when the user cancelled.
    using ColorDialog = std::function<std::optional<QColor>(const QColor& initial, const QString& prompt)>;

    explicit ColorsPicker(QWidget* parent = nullptr);

    // The open step, called by the placing window once it has connected to the well: makes the
    // button pictures, turns multi-colour mode on, holds one black colour and raises Open.
    void Event_Open();

    // A copy of every colour, first to last.
    QList<QColor> GetColors() const;
    // Replaces the colours; an empty list leaves one black colour. Neither repaints nor raises
    // Changed: the caller repaints.
    void SetColors(const QList<QColor>& colors);
    void SetColors(std::initializer_list<QColor> colors);
    // The first colour.
    QColor GetColor() const;
    int ColorCount() const;

    bool AllowMultipleColors() const { return bAllowMultipleColors; }
    // Switches the mode once the well has opened; switching to the current mode does nothing.
    void AllowMultipleColors(bool value);

    // Raised when the add button, or the remove button of swatch index, is pressed; answering true
    // means the window handled it and the well does nothing more. An empty handler answers false.
    std::function<bool()> AddColor;
    std::function<bool(int index)> RemoveColor;

    // Replaces the colour dialog for every well; an empty one restores the desktop's dialog.
    static void setColorDialog(ColorDialog dialog);

    // The left x of every swatch cell drawn last, the cells every press and release is tested on.
    QList<int> cellLefts() const { return ItemList; }

signals:
    void Open();
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A press; true claims it, and only a claimed press has its drags and release handled.
    bool Event_MouseDown(int X, int Y);
    void Event_MouseDrag(int X, int Y);
    void Event_MouseUp(int X, int Y, bool optionKey);
    // True when the key was the well's to handle.
    bool Event_KeyDown(int key);
    void Event_Paint(QPainter& g);

    // Qt draws only inside paint events, so drawing at once is a synchronous repaint.
    void Draw();
    void DrawRect(QPainter& g, int left, int width);
    void MoveColor(int fromIndex, int toIndex);

    void addButtonPressed();
    void removeButtonPressed(int index);
    // Opens the dialog for colour index; true when the user confirmed a colour, now stored.
    bool pickColor(int index);
    std::optional<QColor> askForColor(const QColor& initial, const QString& prompt);
    int shownColorCount() const;

    QList<QColor> ColorList;
    QImage pRemove;
    QList<int> ItemList;
    int iClickX = 0;
    int iClickY = 0;
    int iOffsetLeft = 0;
    QImage pAdd;
    int iIndexClicked = 0;
    int iMouseX = 0;
    int iMouseY = 0;
    bool bDoingDrag = false;
    bool bIsDown = false;
    bool bAllowMultipleColors = false;
    int iBoxX = 0;
    int iBoxY = 0;
    bool bHasRemoveButtons = false;

    bool m_pressClaimed = false;
};
