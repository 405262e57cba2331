#pragma once

#include <QString>
#include <functional>

// The one way the reader asks the user where to save a file. Tests replace the chooser to answer
// as the user would instead of blocking on the modal save dialog.
class SaveFileDialog
{
public:
    struct Request
    {
        QString prompt;        // shown in the dialog above its buttons
        QString suggestedName; // the file name the dialog starts with
        QString title;
        QString filter; // the file types offered, MIME names each followed by ";"
    };
    // The file the user chose; empty when the user cancelled.
    using Chooser = std::function<QString(const Request& request)>;

    // Shows the save dialog modally.
    static QString choose(const Request& request);

    // Replaces the chooser; an empty one restores the real dialog.
    static void setChooser(Chooser chooser);

private:
    static Chooser& chooser();
};
