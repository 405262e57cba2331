#pragma once

#include <QLoggingCategory>

// Why the readers could not show a page, read a text or remove a page folder.
Q_DECLARE_LOGGING_CATEGORY(lcReader)
