#pragma once

#include "catalogue/ToolRunner.h"

#include <QList>
#include <QStringList>

// An outside-tool runner that records the runs asked for (program and arguments, and the working
// folder) and runs nothing: every run ends as `answer` says, cleanly unless a test says otherwise.
class RecordingRunner : public ToolRunner
{
public:
    RecordingRunner()
    {
        answer.started = true;
        answer.exitCode = 0;
    }
    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int,
                   const WriteBound&) override
    {
        runs << (QStringList{program} + arguments);
        folders << folder;
        return answer;
    }
    QList<QStringList> runs;
    QStringList folders;
    ToolResult answer;
};
