#pragma once

#include "library/frmMain.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QStringList>

#include <gtest/gtest.h>

// While it lives, the menus the library window pops up are recorded instead of shown; the real
// pop-up comes back when it goes.
class MenuPopperGuard
{
public:
    MenuPopperGuard()
    {
        frmMain::setMenuPopper([this](QMenu* menu) { popped << menu; });
    }
    ~MenuPopperGuard() { frmMain::setMenuPopper({}); }
    MenuPopperGuard(const MenuPopperGuard&) = delete;
    MenuPopperGuard& operator=(const MenuPopperGuard&) = delete;

    // A menu's rows in order, "-" for a separator.
    static QStringList rowsOf(const QMenu* menu)
    {
        QStringList rows;
        for (const QAction* row : menu->actions())
            rows << (row->isSeparator() ? QStringLiteral("-") : row->text());
        return rows;
    }

    // Chooses the row with this text in the menu, as the user would.
    static void choose(QMenu* menu, const QString& row)
    {
        for (QAction* item : menu->actions()) {
            if (item->text() == row) {
                item->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no row " << row.toStdString() << " in " << menu->objectName().toStdString();
    }

    QList<QMenu*> popped;
};
