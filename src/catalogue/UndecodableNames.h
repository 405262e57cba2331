#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Names in a folder that a QString cannot hold: their bytes are not valid UTF-8, so Qt reads them
// with replacement characters and the path it makes of them names no file. A book under such a
// name can be neither opened through Qt nor kept in the catalogue, whose paths are text; the
// import names it instead of passing over it.
namespace UndecodableNames {

// The regular files at or below the entries of a folder whose names Qt cannot hold (links below
// them not followed) that `accepted` takes by their names. Each is shown by its path from the
// folder with its undecodable bytes escaped; sorted, as the listing's own order is the disk's.
QStringList filesIn(const QString& folder, const std::function<bool(const QString& name)>& accepted);

// Whether a name's controls (of ASCII, DEL, or of Unicode's second set, U+0080 to U+009F) read as
// they are, or are escaped as bytes: a terminal acts on them rather than shows them.
enum class Controls
{
    Kept,
    Escaped,
};

// A name's bytes as text: what is valid UTF-8 as it reads, every other byte as \xhh, and so each
// byte of a control where the controls are escaped.
QString escaped(const QByteArray& name, Controls controls = Controls::Kept);

} // namespace UndecodableNames
