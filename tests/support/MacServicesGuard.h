#pragma once

#include "zip/MacFileServices.h"

#include <memory>
#include <utility>

// Installs Mac file services for the life of the guard, then puts back the ones it found, so a
// test's recording fake never leaks into the next test.
class MacServicesGuard
{
public:
    explicit MacServicesGuard(std::shared_ptr<MacFileServices> services)
        : previous(MacFileServices::installed())
    {
        MacFileServices::install(std::move(services));
    }
    ~MacServicesGuard() { MacFileServices::install(previous); }
    MacServicesGuard(const MacServicesGuard&) = delete;
    MacServicesGuard& operator=(const MacServicesGuard&) = delete;

private:
    std::shared_ptr<MacFileServices> previous;
};
