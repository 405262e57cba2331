#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// While it lives, HOME is a fresh folder of its own, so the data folder the program makes there is
// new for each test; the HOME before comes back when it goes.
class HomeGuard
{
public:
    HomeGuard() : m_previous(qgetenv("HOME")) { qputenv("HOME", m_home.path().toUtf8()); }
    ~HomeGuard() { qputenv("HOME", m_previous); }
    HomeGuard(const HomeGuard&) = delete;
    HomeGuard& operator=(const HomeGuard&) = delete;

    bool isValid() const { return m_home.isValid(); }
    QString path() const { return m_home.path(); }
    // The data folder the program keeps in this HOME.
    QString dataFolder() const { return m_home.path() + QStringLiteral("/.Quarvel"); }

private:
    const QByteArray m_previous;
    QTemporaryDir m_home;
};
