#pragma once

#include <QString>

// Shows why a run as the superuser refused to start, in a message box. The run decides before the
// program's toolkit is made, so the box has one of its own.
namespace RefusalBox {

// Needs no QApplication, and must run where none was made yet: it makes its own.
void show(int& argc, char** argv, const QString& why);

} // namespace RefusalBox
