#pragma once

#include "catalogue/ToolRunner.h"
#include "catalogue/WorkStops.h"

// The real runner: one child process per run, with no controlling terminal (so a tool cannot ask
// for a password on the terminal), standard input at the null device and both outputs captured.
// The run happens on a worker thread; a caller on the user-interface thread waits in a local event
// loop meanwhile (see BackgroundWork). Under a write bound the system holds each file the tool
// writes to the largest size, and the runner measures the working folder while the tool runs. While
// a WorkStops::Stop lives, or a WorkStops::FolderStop for its working folder, a run under way is
// killed with every process it started, and none starts. A run that does not end cleanly is logged
// with its reason.
class ProcessToolRunner : public ToolRunner
{
public:
    ToolResult run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   int timeoutMs, const WriteBound& bound) override;
};
