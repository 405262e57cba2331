#pragma once

#include "FileBytes.h"

#include "app/EasyPrefs.h"
#include "catalogue/DataFolder.h"
#include "catalogue/modDB.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

// A preferences file of the test's own name in the data folder, and the store emptied around it as
// at the start of a run.
class PrefsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EasyPrefs::resetForTest();
        m_name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QFile::remove(path());
    }
    void TearDown() override { EasyPrefs::resetForTest(); }

    QString path() const { return QDir(modDB::QuarvelFolder()).filePath(m_name); }

    void writeFile(const QByteArray& bytes) const { writeBytes(path(), bytes); }
    QByteArray fileBytes() const { return bytesOf(path()); }

    // The file's lines as written by the program, each ended by a line feed.
    QStringList fileLines() const
    {
        QStringList lines = QString::fromUtf8(fileBytes()).split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.last().isEmpty()) << "the last line is not ended";
        lines.removeLast();
        return lines;
    }

    void load(const QByteArray& bytes)
    {
        writeFile(bytes);
        EasyPrefs::InitPrefFile(m_name);
    }

    QString m_name;
};
