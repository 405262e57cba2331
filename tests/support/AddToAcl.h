#pragma once

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// Adds the entry ("u:4343:rwx", "g:4302:rwx", "m::r-x") to the access ACL of what stands at the
// path, with the system's own tool, so that the ACL a test judges was not written by the code under
// test.
inline void addToAcl(const QString& path, const QString& entry)
{
    QProcess setfacl;
    setfacl.setProcessChannelMode(QProcess::MergedChannels);
    setfacl.start(QStringLiteral("setfacl"), {QStringLiteral("-m"), entry, path});
    ASSERT_TRUE(setfacl.waitForFinished(30000)) << "setfacl: " << setfacl.errorString().toStdString();
    ASSERT_EQ(setfacl.exitCode(), 0) << setfacl.readAll().toStdString();
}
