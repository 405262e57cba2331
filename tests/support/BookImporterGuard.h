#pragma once

#include "catalogue/modDB.h"

#include <QStringList>

// While it lives, the book files the catalogue hands to the import are recorded, not imported.
class BookImporterGuard
{
public:
    BookImporterGuard()
    {
        modDB::setBookImporter([this](const QString& bookFile) { imported << bookFile; });
    }
    ~BookImporterGuard() { modDB::setBookImporter({}); }
    BookImporterGuard(const BookImporterGuard&) = delete;
    BookImporterGuard& operator=(const BookImporterGuard&) = delete;

    QStringList imported;
};
