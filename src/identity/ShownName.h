#pragma once

#include <QByteArray>
#include <QString>

// A name as the words a run says show it. A folder's or a link's name is whatever bytes its owner
// chose, a control among them (an escape, a bell) that a terminal would act on rather than show;
// bytes that are no UTF-8 show as nothing the user could type. So every name the words show is
// shown through here: each such byte as \xNN, everything else as it is.
namespace ShownName {

// The name's bytes, shown: a control (of ASCII, DEL, or of Unicode's second set, U+0080 to U+009F)
// and a byte of no whole UTF-8 character as \xNN.
QString of(const QByteArray& name);

// The same for a name held as text, by the bytes that name it.
QString of(const QString& name);

} // namespace ShownName
