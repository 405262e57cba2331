#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Run before the QApplication is made: the offscreen platform unless another is asked for, and
// HOME (with Qt's runtime folder) in the given folder, so a benchmark needs no display and never
// touches the user's data folder.
inline void sandboxForBench(const QString& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.toUtf8());
}
