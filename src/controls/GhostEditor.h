#pragma once

#include "controls/GhostCaption.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <type_traits>

// A Qt text editor (QLineEdit or QPlainTextEdit) with the placeholder caption's steps run on its
// own focus and text-change events.
template <typename Editor> class GhostEditor : public Editor, public GhostCaption
{
    static_assert(std::is_same_v<Editor, QLineEdit> || std::is_same_v<Editor, QPlainTextEdit>);

public:
    explicit GhostEditor(QWidget* parent) : Editor(parent)
    {
        // Qt reports every change of the text, typed or set by code.
        QObject::connect(this, &Editor::textChanged, this, [this] { Event_TextChange(); });
    }

    QColor TextColor() const { return fieldTextColor(); }
    void setTextColor(const QColor& colour) { setFieldTextColor(colour); }

protected:
    // A context menu takes the focus for a moment; the caption must not come back (and be pasted
    // onto) while it is open.
    void focusInEvent(QFocusEvent* event) override
    {
        Editor::focusInEvent(event);
        if (event->reason() != Qt::PopupFocusReason)
            Event_GotFocus();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        Editor::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason)
            Event_LostFocus();
    }

    QString fieldText() const override
    {
        if constexpr (std::is_same_v<Editor, QLineEdit>)
            return this->text();
        else
            return this->toPlainText();
    }
    void setFieldText(const QString& value) override
    {
        if constexpr (std::is_same_v<Editor, QLineEdit>)
            this->setText(value);
        else
            this->setPlainText(value);
    }
    QColor fieldTextColor() const override { return this->palette().color(QPalette::Text); }
    void setFieldTextColor(const QColor& colour) override
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Text, colour);
        this->setPalette(palette);
    }
    bool fieldHasFocus() const override { return this->hasFocus(); }
};
