#pragma once

#include "catalogue/ToolRunner.h"

#include <QList>
#include <QStringList>

// An outside-tool runner that records the runs asked for (program and arguments, and the working
// folder) and runs nothing: every run ends cleanly.
class RecordingRunner : public ToolRunner
{
public:
    ToolResult run(const QString& program, const QStringList& arguments, const QString& folder, int) override
    {
        runs << (QStringList{program} + arguments);
        folders << folder;
        ToolResult result;
        result.started = true;
        result.exitCode = 0;
        return result;
    }
    QList<QStringList> runs;
    QStringList folders;
};
