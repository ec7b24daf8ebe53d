// Writes the compiled block: the page section (page table and value
// descriptors) and the block around it (header, V image, compressed section).
// The byte layout itself is fixed in blockformat.h.
#pragma once

#include "compiler/initdatblkcompiler.h"

#include <QByteArray>
#include <QList>

namespace blockwriter {

// Orders the value records by start address, a value of no bytes before the
// value that starts at the same address, and fills in each record's gap: the
// start address for the first, the distance from the end of the previous
// value for the others. Records with equal keys keep their order.
void sortAndFillGaps(QList<ValueRecord> &records);

// The uncompressed page section: the page count (low 8 bits), `pageCount`
// page entries, `valueCount` little-endian, then every record preceded by its
// gap in zero bytes (a negative gap adds none). The records must already be
// sorted and carry their gaps (sortAndFillGaps).
QByteArray buildPageSection(const PageEntry *pages, int pageCount, int valueCount,
                            const QList<ValueRecord> &records);

// The whole block: the header template with `stamp` written over the time
// stamp area (bytes beyond 16 are ignored), the lengths, the V image, the
// section marker, the section's size hint and the compressed section.
QByteArray assembleBlock(const QByteArray &stamp, const QByteArray &vImage,
                         const QByteArray &pageSection);

} // namespace blockwriter
