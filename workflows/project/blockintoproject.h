// A block file decompiled into a project, with the checks a host makes
// before it lets a block replace every data page.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QString>

namespace initdat {

struct BlockIntoProject {
    QString projectPath;
    QByteArray block;
    // The block file as the user names it ("standard input" for a pipe), for
    // the reasons that are about the block.
    QString blockSource;
    // Decompile a block whose V image is larger than the project's V memory.
    bool force = false;
};

// Replaces the project's data pages by the pages the block describes. A
// block of 0 bytes is refused (no compile writes one; to the library it
// would mean "delete every page"), and so is a block whose V image is larger
// than the project's V memory unless `force`, since no compile of the
// project would take its pages. False with a one-line reason naming the file
// at fault; the project is then unchanged.
[[nodiscard]] INITDATBLK_EXPORT bool decompileIntoProject(const BlockIntoProject &request,
                                                          QString *reason);

} // namespace initdat
