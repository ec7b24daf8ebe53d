// The memory map as text (a usage summary like a linker's, then the used and
// free ranges in address order) and as one JSON document.
#pragma once

#include "workflows/map/mapsource.h"
#include "workflows/map/memorymap.h"

#include <QByteArray>
#include <QString>

namespace cli {

class JsonWriter;

QByteArray mapText(const initdat::MemoryMap &map, const QString &path);
QByteArray mapJson(const initdat::MemoryMap &map, const QString &path);

// The page list as a JSON array member "pages", shared with the other
// documents that describe pages.
void writePagesJson(JsonWriter &json, const QVector<initdat::MapPage> &pages);

// "1 byte", "2 bytes".
QString byteCountText(int count);

// Prints the failure on standard error and returns `exitCode`: a compile's
// messages as a compile prints them, then the reason as "initdat: REASON".
int reportMapFailure(const initdat::MapFailure &failure, int exitCode);

} // namespace cli
