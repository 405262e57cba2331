#pragma once

#include "catalogue/ToolRunner.h"

// The real runner: one child process per run, with no controlling terminal (so a tool cannot ask
// for a password on the terminal), standard input at the null device and both outputs captured.
class ProcessToolRunner : public ToolRunner
{
public:
    ToolResult run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   int timeoutMs) override;
};
