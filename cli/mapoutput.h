// The memory map as text (a usage summary like a linker's, then the used and
// free ranges in address order) and as one JSON document.
#pragma once

#include "cli/memorymap.h"

#include <QByteArray>
#include <QString>

namespace cli {

class JsonWriter;

QByteArray mapText(const MemoryMap &map, const QString &path);
QByteArray mapJson(const MemoryMap &map, const QString &path);

// The page list as a JSON array member "pages", shared with the other
// documents that describe pages.
void writePagesJson(JsonWriter &json, const QVector<MapPage> &pages);

// "1 byte", "2 bytes".
QString byteCountText(int count);

} // namespace cli
