#pragma once

#include <QLoggingCategory>

// The reasons behind failures, one category per subsystem, so each can be turned on alone
// (QT_LOGGING_RULES="quarvel.catalogue.debug=true"). Qt code only: the ZIP library reports through
// its own messages.
inline const QLoggingCategory& lcApp()
{
    static const QLoggingCategory category("quarvel.app");
    return category;
}

inline const QLoggingCategory& lcCatalogue()
{
    static const QLoggingCategory category("quarvel.catalogue");
    return category;
}
