// The used-address file "usevinidb.dat" beside the project file: one byte per
// V image byte, 1 when a value of the data pages assigns it, 0 when it was
// only filled with zero. No header.
#pragma once

#include <QByteArray>
#include <QString>

namespace usedaddressfile {

// The file's path for a project: the project file's absolute directory
// followed by "/usevinidb.dat".
QString pathFor(const QString &projectPath);

// Replaces the file with `marks` (one byte 0 or 1 per V image byte). The new
// content goes to a temporary file that is renamed over the old one, so a
// crash or a full disk leaves the previous file whole. False when the file
// could not be written; the previous file then stays as it was.
bool write(const QString &projectPath, const QByteArray &marks);

} // namespace usedaddressfile
