#pragma once

#include "controls/GhostEditor.h"

#include <QLineEdit>

// A one-line text field that shows a placeholder caption while it holds no content; the content
// is read from Value (see GhostCaption). GhostTextArea is its multi-line twin.
class GhostField : public GhostEditor<QLineEdit>
{
    Q_OBJECT
public:
    explicit GhostField(QWidget* parent = nullptr) : GhostEditor(parent) {}
};
