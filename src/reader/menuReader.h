#pragma once

#include <QMenuBar>

class QAction;

// The comic reader's menu bar: File, Page, Zoom and View. It only builds its items; the reader
// window binds its handlers to them by item name. Every comic reader window builds one from the
// same tables, since a menu bar cannot be shared between windows off Mac OS X.
class menuReader : public QMenuBar
{
    Q_OBJECT
public:
    explicit menuReader(QWidget* parent = nullptr);

    // The item or menu of that name, or null.
    QAction* item(const QString& name) const;

private:
    void Constructor();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
};
