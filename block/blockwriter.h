// Writes the compiled block: the page section (page table and value
// descriptors) and the block around it (header, V image, compressed section).
// The byte layout itself is fixed in block/blockformat.h.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QList>

#include <vector>

// One entry of the page table of the compiled block.
struct PageEntry {
    quint8 nameLength = 0;   // byte count of `name`, low 8 bits
    QByteArray name;         // page name in the local 8-bit encoding
    QByteArray password;     // 4 bytes: encoded password, or 4 zero bytes
    quint8 passwordFlag = 0; // 2 when the password is enabled, else 0
    quint16 pageIndex = 0;   // 0-based position in the project's page list
};

// One value written by a page line.
struct ValueRecord {
    qint32 gap = 0;          // zero bytes before the value's descriptor
    qint32 startAddress = 0; // V address of the value's first byte
    qint32 length = 0;       // bytes the value occupies
    char typeTag = 0;        // value type tag from the value encoding
    quint8 continuation = 0; // 1 when not the first value of its line
    quint8 pageIndex = 0;    // page that holds the value, low 8 bits
    quint8 stringLength = 0; // string length for the string tags, else 0
};

namespace blockwriter {

// Orders the value records by start address, a value of no bytes before the
// value that starts at the same address, and fills in each record's gap: the
// start address for the first, the distance from the end of the previous
// value for the others. Records with equal keys keep their order.
INITDATBLK_EXPORT void sortAndFillGaps(QList<ValueRecord> &records);
INITDATBLK_EXPORT void sortAndFillGaps(std::vector<ValueRecord> &records);

// The uncompressed page section: the page count (low 8 bits), `pageCount`
// page entries, `valueCount` little-endian, then every record preceded by its
// gap in zero bytes (a negative gap adds none). The records must already be
// sorted and carry their gaps (sortAndFillGaps).
INITDATBLK_EXPORT QByteArray buildPageSection(const PageEntry *pages, int pageCount, int valueCount,
                                              const QList<ValueRecord> &records);
// The same over records held in a std::vector (no node per record).
INITDATBLK_EXPORT QByteArray buildPageSectionFromRecords(const PageEntry *pages, int pageCount,
                                                         int valueCount,
                                                         const std::vector<ValueRecord> &records);

// The whole block: the header template with `stamp` written over the time
// stamp area (bytes beyond 16 are ignored), the lengths, the V image, the
// section marker, the section's size hint and the compressed section.
INITDATBLK_EXPORT QByteArray assembleBlock(const QByteArray &stamp, const QByteArray &vImage,
                                           const QByteArray &pageSection);

} // namespace blockwriter
