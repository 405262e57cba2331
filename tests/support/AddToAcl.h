#pragma once

#include "FixtureTool.h"

#include <QString>

// Adds the entry ("u:4343:rwx", "g:4302:rwx", "m::r-x") to the access ACL of what stands at the
// path, with the system's own tool, so that the ACL a test judges was not written by the code under
// test.
inline void addToAcl(const QString& path, const QString& entry)
{
    runFixtureTool(QStringLiteral("setfacl"), {QStringLiteral("-m"), entry, path});
}
