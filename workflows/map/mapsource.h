// Memory maps from the host's inputs: a project (compiled in memory; no block
// or used-address file is written) or a block file.
#pragma once

#include "common/initdatexport.h"

#include "workflows/map/memorymap.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace codegen {
struct CompileInput;
struct CompileOutput;
} // namespace codegen

namespace initdat {

// Why a map could not be built: a fault of the input (an unreadable file, a
// damaged block: one line in `reason`) or a project that does not compile
// (its messages in `messages`).
struct MapFailure {
    QString reason;
    QStringList messages;
};

[[nodiscard]] INITDATBLK_EXPORT bool mapFromBlock(const QByteArray &block, MemoryMap *map,
                                                  MapFailure *failure);
[[nodiscard]] INITDATBLK_EXPORT bool mapFromProject(const QString &projectPath, MemoryMap *map,
                                                    MapFailure *failure);
// The map of a compile that succeeded: the pages of its input and every
// value it placed.
INITDATBLK_EXPORT void mapFromCompile(const codegen::CompileInput &input,
                                      const codegen::CompileOutput &output, MemoryMap *map);
// A project when `path` is a project file, else a block file. A file that
// starts as a project file but does not open fails with the store's reason;
// an empty block file is refused.
[[nodiscard]] INITDATBLK_EXPORT bool mapFromPath(const QString &path, MemoryMap *map,
                                                 MapFailure *failure);

} // namespace initdat
