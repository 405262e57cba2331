#include "zip/MacFileServices.h"

#include "zip/NoMacFileServices.h"

#include <mutex>

namespace {

std::mutex g_lock;

std::shared_ptr<MacFileServices>& slot()
{
    static std::shared_ptr<MacFileServices> services = std::make_shared<NoMacFileServices>();
    return services;
}

} // namespace

std::shared_ptr<MacFileServices> MacFileServices::installed()
{
    const std::lock_guard guard(g_lock);
    return slot();
}

void MacFileServices::install(std::shared_ptr<MacFileServices> services)
{
    const std::lock_guard guard(g_lock);
    slot() = services ? std::move(services) : std::make_shared<NoMacFileServices>();
}
