/*
 * Both overloads end in UndecodableNames::escaped; text is first turned back into its file-name
 * bytes.
 */
#include "identity/ShownName.h"

#include "catalogue/UndecodableNames.h"

#include <QFile>

namespace ShownName {

QString of(const QByteArray& name)
{
    return UndecodableNames::escaped(name, UndecodableNames::Controls::Escaped);
}

QString of(const QString& name)
{
    return of(QFile::encodeName(name));
}

} // namespace ShownName
