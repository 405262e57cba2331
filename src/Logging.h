#pragma once

#include <QLoggingCategory>

// The reasons behind failures, one category per subsystem, so each can be turned on alone
// (QT_LOGGING_RULES="quarvel.catalogue.debug=true"). Debug messages are off unless a rule turns
// them on; warnings always show. Qt code only: the ZIP library reports through its own messages,
// and the catalogue logs the reasons behind them under quarvel.zip.
inline const QLoggingCategory& lcApp()
{
    static const QLoggingCategory category("quarvel.app", QtInfoMsg);
    return category;
}

inline const QLoggingCategory& lcCatalogue()
{
    static const QLoggingCategory category("quarvel.catalogue", QtInfoMsg);
    return category;
}

inline const QLoggingCategory& lcControls()
{
    static const QLoggingCategory category("quarvel.controls", QtInfoMsg);
    return category;
}

inline const QLoggingCategory& lcIdentity()
{
    static const QLoggingCategory category("quarvel.identity", QtInfoMsg);
    return category;
}

inline const QLoggingCategory& lcLibrary()
{
    static const QLoggingCategory category("quarvel.library", QtInfoMsg);
    return category;
}

inline const QLoggingCategory& lcReader()
{
    static const QLoggingCategory category("quarvel.reader", QtInfoMsg);
    return category;
}

inline const QLoggingCategory& lcZip()
{
    static const QLoggingCategory category("quarvel.zip", QtInfoMsg);
    return category;
}
