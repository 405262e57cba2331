#pragma once

#include <QObject>
#include <QSet>

class QWidget;

// The keys held down, as far as a window can tell. Qt reports no physical key state, so the keys
// are followed from their presses and releases anywhere in the program (a release may reach another
// window, a menu for instance), auto-repeats aside. Without the keyboard the window may miss
// releases, which go to another program, so everything is forgotten when it loses the keyboard and
// when it gets it back: a key wrongly thought held would turn pages on its own.
class HeldKeys : public QObject
{
    Q_OBJECT
public:
    explicit HeldKeys(QWidget* window);

    bool isDown(int key) const { return m_down.contains(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QSet<int> m_down;
};
