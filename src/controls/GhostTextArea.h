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
};
