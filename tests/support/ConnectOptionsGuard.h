#pragma once

#include "catalogue/modDB.h"

// While it lives, every connection to the library is made with the given options; plain
// connections come back when it goes.
class ConnectOptionsGuard
{
public:
    explicit ConnectOptionsGuard(const QString& options) { modDB::setConnectOptions(options); }
    ~ConnectOptionsGuard() { modDB::setConnectOptions(QString()); }
    ConnectOptionsGuard(const ConnectOptionsGuard&) = delete;
    ConnectOptionsGuard& operator=(const ConnectOptionsGuard&) = delete;
};
