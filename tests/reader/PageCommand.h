#pragma once

#include "reader/frmReader.h"

#include <gtest/gtest.h>

// The reader's commands that read its pages on a worker of their own (PageJob).
enum class PageCommand
{
    SavePage,
    PrintPage,
    PrintBook
};

// Runs the command on the reader as its menu item does, once its dialog is answered.
inline void runPageCommand(frmReader& reader, PageCommand command)
{
    switch (command) {
    case PageCommand::SavePage:
        EXPECT_TRUE(reader._PageSavePageasImage_Action());
        break;
    case PageCommand::PrintPage:
        EXPECT_TRUE(reader._FilePrintPage_Action());
        break;
    case PageCommand::PrintBook:
        EXPECT_TRUE(reader._FilePrint_Action());
        break;
    }
}
