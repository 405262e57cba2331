#include "controls/Prompt.h"

#include <QMessageBox>

Prompt::Shower& Prompt::shower()
{
    static Shower current;
    return current;
}

void Prompt::show(const QString& message)
{
    if (shower()) {
        shower()(message);
        return;
    }
    QMessageBox box;
    box.setText(message);
    box.exec();
}

void Prompt::setShower(Shower s)
{
    shower() = std::move(s);
}
