#pragma once

#include "catalogue/modDB.h"
#include "controls/Prompt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A test with a data folder of its own: HOME points at a fresh folder, message boxes are recorded
// instead of shown, and the library connection is closed at the end.
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_home->isValid());
        qputenv("HOME", m_home->path().toUtf8());
        Prompt::setShower([this](const QString& message) { prompts << message; });
        modDB::setBookImporter([this](const QString& file) { imported << file; });
    }

    void TearDown() override
    {
        modDB::TheDB().close();
        Prompt::setShower({});
        modDB::setBookImporter({});
    }

    QString home() const { return m_home->path(); }
    QString dataFolder() const { return home() + QStringLiteral("/.Quarvel"); }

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

    QStringList prompts;
    QStringList imported;

private:
    std::unique_ptr<QTemporaryDir> m_home;
};
