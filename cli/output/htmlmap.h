// The memory map as one self-contained HTML file: the V memory drawn as a
// grid of cells coloured by page (an inline script draws it on a canvas from
// the map data embedded in the file), a legend of the pages, the usage
// summary, and the address, page, line and value text of the cell under the
// pointer or last clicked. Nothing is loaded from elsewhere.
#pragma once

#include "workflows/map/memorymap.h"

#include <QByteArray>
#include <QString>

namespace cli {

QByteArray mapHtml(const initdat::MemoryMap &map, const QString &path);

} // namespace cli
