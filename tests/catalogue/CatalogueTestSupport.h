#pragma once

#include "BookImporterGuard.h"
#include "HomeGuard.h"
#include "PromptGuard.h"
#include "WelcomeBookGuard.h"
#include "catalogue/modDB.h"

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

// A test with a data folder of its own: HOME points at a fresh folder, message boxes and imports
// are recorded instead of shown and run, a welcome book of the test's own stands ready for a new
// library, and the library connection is closed at the end.
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QFile welcome(welcomeBook());
        ASSERT_TRUE(welcome.open(QIODevice::WriteOnly));
    }
    void TearDown() override { modDB::TheDB().close(); }

    QString home() const { return m_home.path(); }
    QString dataFolder() const { return m_home.dataFolder(); }
    // The welcome book a new library imports (the importer only records it).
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

private:
    HomeGuard m_home;

protected:
    PromptGuard m_prompt;

private:
    BookImporterGuard m_importer;
    WelcomeBookGuard m_welcome{welcomeBook()};

protected:
    QStringList& prompts = m_prompt.shown;
    QStringList& imported = m_importer.imported;
};
