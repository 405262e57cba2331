#pragma once

#include "catalogue/ToolRunner.h"

// While it lives, the given runner (not owned) serves every outside-tool run; the real runner
// comes back when it goes.
class ToolRunnerGuard
{
public:
    explicit ToolRunnerGuard(ToolRunner& runner) { ToolRunner::setCurrent(&runner); }
    ~ToolRunnerGuard() { ToolRunner::setCurrent(nullptr); }
    ToolRunnerGuard(const ToolRunnerGuard&) = delete;
    ToolRunnerGuard& operator=(const ToolRunnerGuard&) = delete;
};
