#include "controls/Prompt.h"

#include <QMessageBox>
#include <QPushButton>

Prompt::Shower& Prompt::shower()
{
    static Shower current;
    return current;
}

Prompt::Asker& Prompt::asker()
{
    static Asker current;
    return current;
}

void Prompt::show(const QString& message)
{
    if (shower()) {
        shower()(message);
        return;
    }
    QMessageBox box;
    // Book names and tools' messages are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.exec();
}

bool Prompt::ask(const Question& question)
{
    if (asker())
        return asker()(question);
    QMessageBox box(question.caution ? QMessageBox::Warning : QMessageBox::Information, QString(),
                    question.message);
    box.setWindowModality(Qt::ApplicationModal);
    // Book names and numbers are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(question.explanation);
    QPushButton* action = box.addButton(question.actionCaption, QMessageBox::AcceptRole);
    box.addButton(question.cancelCaption, QMessageBox::RejectRole);
    box.setDefaultButton(action);
    box.exec();
    return box.clickedButton() == action;
}

void Prompt::setShower(Shower s)
{
    shower() = std::move(s);
}

void Prompt::setAsker(Asker a)
{
    asker() = std::move(a);
}
