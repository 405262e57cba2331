#pragma once

#include "HomeGuard.h"
#include "PromptGuard.h"
#include "WelcomeBookGuard.h"
#include "catalogue/modDB.h"
#include "catalogue/modDBImport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every file under a folder, relative to it, sorted.
inline QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A test with a data folder of its own: HOME points at a fresh folder, message boxes are recorded
// instead of shown, a new library imports no welcome book unless the test puts one in place, and
// the library connection is closed at the end.
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }
    void TearDown() override { modDB::TheDB().close(); }

    QString home() const { return m_home.path(); }
    QString dataFolder() const { return m_home.dataFolder(); }
    // Where a new library takes its welcome book from; no book stands there unless a test puts one.
    QString welcomeBook() const { return home() + QStringLiteral("/Welcome.cbz"); }

    // Opens a new, empty library in the data folder.
    void openNewLibrary()
    {
        modDB::InitDB();
        ASSERT_TRUE(modDB::isConnected());
    }

    // Adds a Comics row the way the import does; returns its row id.
    static int insertBook(const QString& name, const QString& fullPath)
    {
        QSqlQuery q(modDB::TheDB());
        q.prepare(QStringLiteral("Insert into Comics (Name,FullPath) Values (?,?)"));
        q.addBindValue(name);
        q.addBindValue(fullPath);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }

    // The generated test books, made once per run by the project's own generator.
    static QString fixture(const QString& name)
    {
        static QTemporaryDir folder;
        static bool made = false;
        if (!made) {
            const int rc = QProcess::execute(
                QStringLiteral("python3"),
                {QStringLiteral(QUARVEL_SOURCE_DIR "/tools/fixtures/mkfixtures.py"), folder.path()});
            EXPECT_EQ(rc, 0) << "fixture generator failed";
            made = true;
        }
        return QDir(folder.path()).filePath(name);
    }

    // Puts a welcome book where a new library takes it from; returns its path.
    QString putWelcomeBook() const
    {
        EXPECT_TRUE(QFile::copy(fixture(QStringLiteral("chapters.cbz")), welcomeBook()));
        return welcomeBook();
    }

    // The paths of the library's books, in row order.
    static QStringList libraryPaths()
    {
        QStringList paths;
        QSqlQuery q(modDB::TheDB());
        q.exec(QStringLiteral("select FullPath from Comics ORDER BY rowid"));
        while (q.next())
            paths << q.value(0).toString();
        return paths;
    }

private:
    HomeGuard m_home;

protected:
    PromptGuard m_prompt;

private:
    WelcomeBookGuard m_welcome{welcomeBook()};

protected:
    QStringList& prompts = m_prompt.shown;
};
