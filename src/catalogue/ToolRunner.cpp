#include "catalogue/ToolRunner.h"

#include "catalogue/ProcessToolRunner.h"

namespace {
ToolRunner*& replacement()
{
    static ToolRunner* runner = nullptr;
    return runner;
}
} // namespace

ToolRunner& ToolRunner::current()
{
    static ProcessToolRunner real;
    return replacement() ? *replacement() : real;
}

void ToolRunner::setCurrent(ToolRunner* runner)
{
    replacement() = runner;
}
