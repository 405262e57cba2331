#pragma once

#include "catalogue/modDBImport.h"

// While it lives, a new library imports the given file as its welcome book (a missing file means
// none); Welcome.cbz beside the program comes back when it goes.
class WelcomeBookGuard
{
public:
    explicit WelcomeBookGuard(const QString& path) { modDB::setWelcomeBook(path); }
    ~WelcomeBookGuard() { modDB::setWelcomeBook(QString()); }
    WelcomeBookGuard(const WelcomeBookGuard&) = delete;
    WelcomeBookGuard& operator=(const WelcomeBookGuard&) = delete;
};
