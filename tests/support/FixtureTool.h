#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Runs a program that makes a test's fixture (zip, python3), or reads what the program under test
// wrote (pdfinfo), in the folder given, to its end; returns what it wrote to its standard output. A
// run that does not end with status 0 throws, naming the program and why, which ends the test as
// failed there: nothing goes on to judge, or damage, a fixture half made or a reading cut short,
// and a helper that returns the fixture needs no way to say it failed. Only a hang reaches the
// bound, and such a run is said to have hung.
inline QByteArray runFixtureTool(const QString& program, const QStringList& arguments,
                                 const QString& folder = QString())
{
    constexpr int kHangMs = 120000;
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start(program, arguments);
    const auto failed = [&program](const QString& why) {
        return std::runtime_error((program + QStringLiteral(": ") + why).toStdString());
    };
    if (!tool.waitForStarted(kHangMs))
        throw failed(QStringLiteral("did not start: ") + tool.errorString());
    if (!tool.waitForFinished(kHangMs))
        throw failed(QStringLiteral("hung: still running after %1 s").arg(kHangMs / 1000));
    const QString errors = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
    if (tool.exitStatus() != QProcess::NormalExit)
        throw failed(QStringLiteral("crashed: ") + errors);
    if (tool.exitCode() != 0)
        throw failed(QStringLiteral("exited with code %1: ").arg(tool.exitCode()) + errors);
    return tool.readAllStandardOutput();
}
