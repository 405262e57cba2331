#include "app/RefusalBox.h"

#include "controls/Prompt.h"

#include <QApplication>

namespace RefusalBox {

void show(int& argc, char** argv, const QString& why)
{
    QApplication application(argc, argv);
    Prompt::show(why);
}

} // namespace RefusalBox
