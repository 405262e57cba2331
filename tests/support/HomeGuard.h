#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

// While it lives, HOME is a fresh folder of its own, so the data folder the program makes there is
// new for each test; the HOME before comes back when it goes, and the folder goes with all it holds.
class HomeGuard
{
public:
    HomeGuard() : m_previous(qgetenv("HOME"))
    {
        // Qt's own removal leaves the names that are not UTF-8, which no QString holds and some tests
        // make: the folder is removed by the bytes of its names instead.
        m_home.setAutoRemove(false);
        qputenv("HOME", m_home.path().toUtf8());
    }
    ~HomeGuard()
    {
        qputenv("HOME", m_previous);
        if (!m_home.isValid())
            return;
        std::error_code ignored; // what cannot be removed stays, as it would with Qt's removal
        std::filesystem::remove_all(QFile::encodeName(m_home.path()).toStdString(), ignored);
    }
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
