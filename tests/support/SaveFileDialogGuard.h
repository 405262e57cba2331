#pragma once

#include "reader/SaveFileDialog.h"

#include <vector>

// While it lives, the save dialog is answered instead of shown: with the file in chosen (empty:
// the user cancels); every request it was given is recorded.
class SaveFileDialogGuard
{
public:
    SaveFileDialogGuard()
    {
        SaveFileDialog::setChooser([this](const SaveFileDialog::Request& request) {
            requests.push_back(request);
            return chosen;
        });
    }
    ~SaveFileDialogGuard() { SaveFileDialog::setChooser({}); }
    SaveFileDialogGuard(const SaveFileDialogGuard&) = delete;
    SaveFileDialogGuard& operator=(const SaveFileDialogGuard&) = delete;

    QString chosen;
    std::vector<SaveFileDialog::Request> requests;
};
