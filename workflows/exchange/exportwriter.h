// Puts the files of an export into a directory, all at once.
#pragma once

#include "common/initdatexport.h"

#include "workflows/exchange/projectexport.h"

#include <QList>
#include <QString>

namespace initdat {

// Makes `directory` (created if missing) hold exactly `files`, replacing an
// earlier export whole; a .git it holds stays in place. The new export is
// built in a sibling directory ".NAME.initdat-export-XXXXXX", made durable
// (all files written, then their file system synced once) and exchanged
// with the directory in one step, so the directory holds the old export or
// the new one, never a mix, also when the export fails or is stopped. A second
// export into the same directory at the same time fails with a clear
// message (the first holds a lock on the directory). The directory must be
// empty or hold an earlier export; no symbolic link is followed or accepted
// in it. `projectPath` is the file read: it is never replaced. False with a
// one-line reason.
[[nodiscard]] INITDATBLK_EXPORT bool writeExportDirectory(const QString &directory,
                                                          const QList<ExportedFile> &files,
                                                          const QString &projectPath,
                                                          QString *error);

} // namespace initdat
