/*
 * Rebuilds the environment for the effective user: variables chooses() accepts are copied out,
 * everything is cleared and they are restored, then HOME, USER, LOGNAME and the runtime folder
 * come from the user database by uid.
 */
#include "identity/OwnEnvironment.h"

#include "catalogue/UserNames.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cstdlib>

#include <unistd.h>

extern char** environ;

namespace OwnEnvironment {

namespace {

// What chooses and names no file: kept as it is.
bool chooses(const QByteArray& name)
{
    static const QByteArrayList kept = {"DISPLAY", "PATH", "LANG", "LANGUAGE", "QT_QPA_PLATFORM"};
    return kept.contains(name) || name.startsWith("LC_");
}

} // namespace

void use()
{
    // Copied into owned byte arrays first, since clearenv drops the entries environ points at.
    QByteArrayList kept;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray variable(*entry);
        if (chooses(variable.left(variable.indexOf('='))))
            kept << variable;
    }
    ::clearenv();
    for (const QByteArray& variable : kept) {
        const qsizetype equals = variable.indexOf('=');
        qputenv(variable.left(equals).constData(), variable.mid(equals + 1));
    }
    const uid_t own = ::geteuid();
    const std::optional<UserNames::Known> known = UserNames::known(own);
    // No database entry, or an empty home field, leaves HOME at / rather than unset; USER and
    // LOGNAME stay unset without an entry.
    qputenv("HOME", known && !known->home.isEmpty() ? known->home : QByteArray("/"));
    if (known) {
        qputenv("USER", known->name);
        qputenv("LOGNAME", known->name);
    }
    qputenv("XDG_RUNTIME_DIR", "/run/user/" + QByteArray::number(own));
}

} // namespace OwnEnvironment
