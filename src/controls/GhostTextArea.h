#pragma once

#include "controls/GhostEditor.h"

#include <QPlainTextEdit>

// A multi-line text field that shows a placeholder caption while it holds no content; the content
// is read from Value (see GhostCaption). GhostField is its one-line twin.
class GhostTextArea : public GhostEditor<QPlainTextEdit>
{
    Q_OBJECT
public:
    explicit GhostTextArea(QWidget* parent = nullptr) : GhostEditor(parent) {}

signals:
    void Open();
    void GotFocus();
    void LostFocus();
    void TextChange();

private:
    void raiseOpen() override { emit Open(); }
    void raiseGotFocus() override { emit GotFocus(); }
    void raiseLostFocus() override { emit LostFocus(); }
    void raiseTextChange() override { emit TextChange(); }
};
