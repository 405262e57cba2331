#pragma once

#include "FixtureTool.h"
#include "NumberedPdf.h"
#include "ToolRuns.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

// What a child run is given: the HOME it runs in, the book it reads, the outside tool it holds and
// the folder in which each run of that tool tells its process id (ToolRuns), and what the child does
// with the book and the file it saves or prints into.
inline constexpr char kChildHome[] = "QUARVEL_TEST_CHILD_HOME";
inline constexpr char kChildBook[] = "QUARVEL_TEST_CHILD_BOOK";
inline constexpr char kHeldTool[] = "QUARVEL_TEST_HELD_TOOL";
inline constexpr char kToolRuns[] = "QUARVEL_TEST_TOOL_RUNS";
inline constexpr char kChildCommand[] = "QUARVEL_TEST_CHILD_COMMAND";
inline constexpr char kChildOutput[] = "QUARVEL_TEST_CHILD_OUTPUT";

// A child run of this test program in a HOME of its own, with a stand-in for an outside tool (if it
// is given one) earlier on its PATH, judged once it has ended.
class QuitRun
{
public:
    // The stand-in: the tool it takes the place of, and its script, which first tells its process id
    // in the folder named by kToolRuns. Without a tool, none is put in place.
    struct StandIn
    {
        QString tool;
        QByteArray script = held();

        // A tool still at work when the user quits: it does nothing for half a minute (in a process
        // group of its own), then says it has ended.
        static QByteArray held() { return "#!/bin/sh\n" + heldLines(); }
        // The lines of a script that hold the run so.
        static QByteArray heldLines()
        {
            return ToolRuns::heldLines(tellsItsProcessId(), QByteArray("\"$") + kToolRuns + ".ended\"");
        }
        static QByteArray tellsItsProcessId()
        {
            return ToolRuns::toldIn(QByteArray("\"$") + kToolRuns + "\"");
        }
    };
    // Makes the child's book in its HOME and returns its path.
    using BookMaker = std::function<QString(const QDir& home)>;

    // Runs the child test named until it has ended, with the stand-in in place, telling it the
    // command given. A run that does not start, or is still going after four minutes, throws, which
    // ends the test as failed there: only a hang takes so long (the quit waits for nothing but the
    // stopped tool), and nothing then judges what the run had done by that time.
    QuitRun(const QString& childTest, const StandIn& standIn, const BookMaker& makeBook,
            const QString& command = QString())
        : m_tool(standIn.tool)
    {
        const QString book = makeBook(QDir(m_home.path()));
        EXPECT_TRUE(QDir().mkpath(toolRuns().path()));
        if (!standIn.tool.isEmpty())
            putInPlace(standIn);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildHome), m_home.path());
        environment.insert(QLatin1String(kChildBook), book);
        environment.insert(QLatin1String(kHeldTool), standIn.tool);
        environment.insert(QLatin1String(kToolRuns), toolRuns().path());
        environment.insert(QLatin1String(kChildCommand), command);
        environment.insert(QLatin1String(kChildOutput), output());
        environment.insert(QStringLiteral("PATH"),
                           m_tools.path() + QLatin1Char(':') + environment.value("PATH"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
        constexpr int kHangMs = 240000;
        const bool ended = child.waitForFinished(kHangMs);
        m_output = child.readAllStandardOutput() + child.readAllStandardError();
        if (!ended && child.state() == QProcess::NotRunning)
            throw std::runtime_error("the child run did not start: " + child.errorString().toStdString());
        if (!ended)
            throw std::runtime_error("the child run hung: still going after " +
                                     std::to_string(kHangMs / 1000) + " s; its output so far:\n" +
                                     m_output.toStdString());
        m_normalExit = child.exitStatus() == QProcess::NormalExit;
        m_exitCode = child.exitCode();
    }

    // The run ended with status 0, the quit having stopped every run of the tool rather than
    // waited for it, and Temp emptied.
    void expectEndedWithNoToolLeft() const
    {
        expectEnded();
        expectNoToolLeft();
    }

    // The run ended with status 0 and Temp emptied.
    void expectEnded() const
    {
        EXPECT_TRUE(m_normalExit) << m_output.toStdString();
        EXPECT_EQ(m_exitCode, 0) << m_output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral(".Quarvel/Temp"))))
            << "Temp was not emptied";
    }

    // The tool ran, and the quit stopped every run of it rather than waited for it.
    void expectNoToolLeft() const
    {
        const QList<pid_t> runs = toolRuns().ids();
        ASSERT_FALSE(runs.isEmpty()) << m_tool.toStdString() << " never started";
        for (const pid_t run : runs)
            EXPECT_TRUE(ToolRuns::ended(run)) << m_tool.toStdString() << " " << run << " still runs";
        EXPECT_FALSE(QFileInfo::exists(toolRuns().path() + QStringLiteral(".ended")))
            << "the quit waited for " << m_tool.toStdString();
    }

    // The file the child saves or prints into.
    QString output() const { return m_home.filePath(QStringLiteral("output")); }

    // Where each run of the stand-in tells its process id.
    ToolRuns toolRuns() const { return ToolRuns(m_tools.filePath(QStringLiteral("tool.runs"))); }

private:
    void putInPlace(const StandIn& standIn) const
    {
        QFile tool(m_tools.filePath(standIn.tool));
        EXPECT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(standIn.script);
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const QString m_tool;
    QTemporaryDir m_home;
    QTemporaryDir m_tools;
    QByteArray m_output;
    bool m_normalExit = false;
    int m_exitCode = -1;
};

// A PDF book of so many numbered pages, for a child run.
inline QuitRun::BookMaker numberedPdfBook(int pages)
{
    return [pages](const QDir& home) {
        const QString book = home.filePath(QStringLiteral("Book.pdf"));
        writeNumberedPdf(book, pages);
        return book;
    };
}

// A text book of the line written so many times over, under the name given, for a child run.
inline QuitRun::BookMaker textBook(const QString& name, const QByteArray& line, int times)
{
    return [name, line, times](const QDir& home) {
        const QString book = home.filePath(name);
        QFile file(book);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line.repeated(times));
        return book;
    };
}

// A ZIP book of so many pages, pictures of one colour told apart by their width, for a child run.
inline QuitRun::BookMaker numberedZipBook(int pages)
{
    return [pages](const QDir& home) {
        QDir source(home.filePath(QStringLiteral("Pages")));
        EXPECT_TRUE(source.mkpath(QStringLiteral(".")));
        QStringList members;
        for (int i = 0; i < pages; ++i) {
            members << QStringLiteral("%1.png").arg(i + 1, 3, 10, QLatin1Char('0'));
            QImage page(100 + i, 150, QImage::Format_RGB32);
            page.fill(QColor(200, 30, 30));
            EXPECT_TRUE(page.save(source.filePath(members.last()), "PNG"));
        }
        const QString book = home.filePath(QStringLiteral("Book.cbz"));
        runFixtureTool(QStringLiteral("zip"), QStringList{QStringLiteral("-q0"), book} + members,
                       source.path());
        source.removeRecursively();
        return book;
    };
}
