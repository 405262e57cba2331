#pragma once

#include "FileBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>

#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <utility>

// The folder in which the runs of a stand-in for an outside tool tell their process ids, a file of
// its own for each run. A run writes its id under a hidden name and renames the file into place, so
// the file is there only with the whole id in it: whoever sees a run sees its id, even when the run
// is killed (as the quit kills it) between making the file and writing into it, and runs at once
// never write into one file. An id added to one shared file could be seen half written, or never.
class ToolRuns
{
public:
    explicit ToolRuns(QString folder) : m_folder(std::move(folder)) {}

    // The line with which a stand-in's script writes what a command prints into a file of the folder
    // that appears only whole: written under the hidden name beside it first, then renamed into
    // place (the reason above). The folder and the name are words of the shell (a path in single
    // quotes, or a variable in double quotes).
    static QByteArray writtenWhole(const QByteArray& command, const QByteArray& folder,
                                   const QByteArray& name)
    {
        const QByteArray hidden = folder + "/." + name;
        return command + " > " + hidden + " && mv " + hidden + " " + folder + "/" + name + "\n";
    }
    // The line with which a stand-in's script tells its run, the folder given as a word of the shell.
    static QByteArray toldIn(const QByteArray& folder) { return writtenWhole("echo $$", folder, "$$"); }
    // The same for this folder.
    QByteArray told() const { return toldIn("'" + QFile::encodeName(m_folder) + "'"); }
    // The lines of a stand-in still at work when the test stops it: it tells its run with the line
    // given, does nothing for half a minute (in a process group of its own), then says it has ended
    // in the file named (a word of the shell). A file there after the stop shows a wait for it.
    static QByteArray heldLines(const QByteArray& told, const QByteArray& endedFile)
    {
        return told + "sleep 30\necho ended > " + endedFile + "\n";
    }

    QString path() const { return m_folder; }
    // Whether a run has told its id.
    bool any() const { return !QDir(m_folder).isEmpty(QDir::Files); }
    // The ids the runs have told, in no order.
    QList<pid_t> ids() const
    {
        QList<pid_t> told;
        for (const QString& run : QDir(m_folder).entryList(QDir::Files))
            told << pid_t(bytesOf(m_folder + QLatin1Char('/') + run).trimmed().toInt());
        return told;
    }

    // Whether a run told, with all it started, has ended: a tool's run leads a process group of its
    // own, which the system has reaped a moment after the kill. Only a hang reaches the bound; a held
    // run left to end by itself says so in its ended file, which the caller looks at.
    static bool ended(pid_t run)
    {
        return run > 0 && QTest::qWaitFor([run] { return ::kill(-run, 0) != 0 && errno == ESRCH; }, 60000);
    }

private:
    const QString m_folder;
};
