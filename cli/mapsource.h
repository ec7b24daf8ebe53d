// Memory maps from the host's inputs: a project (compiled in memory; no block
// or used-address file is written) or a block file.
#pragma once

#include "cli/memorymap.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cli {

// Why a map could not be built: a fault of the input (an unreadable file, a
// damaged block: one line in `reason`) or a project that does not compile
// (its messages in `messages`).
struct MapFailure {
    QString reason;
    QStringList messages;
};

[[nodiscard]] bool mapFromBlock(const QByteArray &block, MemoryMap *map, MapFailure *failure);
[[nodiscard]] bool mapFromProject(const QString &projectPath, MemoryMap *map, MapFailure *failure);
// A project when `path` is a project file, else a block file.
[[nodiscard]] bool mapFromPath(const QString &path, MemoryMap *map, MapFailure *failure);

// Prints the failure on standard error ("initdat: " before each line) and
// returns `exitCode`.
int reportMapFailure(const MapFailure &failure, int exitCode);

} // namespace cli
