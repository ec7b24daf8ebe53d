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

// Writes as the function above does, then checks that the file holds one
// byte per mark: a commit whose last flush fails (a file size limit) reports
// success yet leaves an empty file. False with `reason` set to one line
// saying why the file is not as written: something other than a file is in
// its place, the file left there has another size ("it has 0 bytes instead
// of 4"), or the system's reason ("Permission denied"). `reason` is cleared
// when the file was written.
bool write(const QString &projectPath, const QByteArray &marks, QString *reason);

} // namespace usedaddressfile
