// The memory map, rendered once for its two forms: the text (a usage summary
// like a linker's, then the used and free ranges in address order) and one
// JSON document (the summary, then the used and free ranges and the values).
#pragma once

#include "cli/output/printer.h"
#include "workflows/map/mapsource.h"
#include "workflows/map/memorymap.h"

#include <QString>

namespace cli {

void renderMap(Printer &printer, const initdat::MemoryMap &map, const QString &path);

// "1 byte", "2 bytes".
QString byteCountText(int count);

// Prints the failure on standard error and returns `exitCode`: a compile's
// messages as a compile prints them, then the reason as "initdat: REASON".
int reportMapFailure(const initdat::MapFailure &failure, int exitCode);

} // namespace cli
