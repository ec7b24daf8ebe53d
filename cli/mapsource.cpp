#include "cli/mapsource.h"

#include "cli/cliio.h"

#include "codegen/blockreader.h"
#include "decompile/valueformatter.h"

#include <prjproject.h>

#include <QBitArray>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace cli {

const char uncoveredPageName[] = "_PLC_DATA0";

namespace {

// The line a value lands on in the page text a decompile rebuilds: each value
// that starts a line opens the next one; a page whose first value continues a
// line starts it on line 1.
int nextLine(int *lineCount, bool continuation)
{
    if (!continuation || *lineCount == 0)
        ++*lineCount;
    return *lineCount;
}

// Bytes of the image that no value covers but that are not 0: a decompile
// puts each on its own line of an extra page, as a signed decimal byte.
void addUncovered(const QByteArray &image, const QBitArray &covered, MemoryMap *map)
{
    int line = 0;
    const int page = map->pages.size();
    for (int address = 0; address < image.size(); ++address) {
        if (covered.testBit(address) || image.at(address) == 0)
            continue;
        MapValue value;
        value.address = address;
        value.width = 1;
        value.page = page;
        value.line = ++line;
        value.text = QString::number(static_cast<qint8>(image.at(address)));
        map->values.append(value);
    }
    if (line == 0)
        return;
    map->pages.append({QString::fromLatin1(uncoveredPageName), false});
    std::stable_sort(map->values.begin(), map->values.end(),
                     [](const MapValue &a, const MapValue &b) { return a.address < b.address; });
}

bool walkValues(const blockreader::BlockContents &c, const QHash<int, int> &position,
                MemoryMap *map, MapFailure *failure)
{
    const auto *image = reinterpret_cast<const uchar *>(c.image.constData());
    const auto *stream =
        reinterpret_cast<const uchar *>(c.section.constData()) + c.descriptorOffset;
    blockreader::DescriptorWalker walker(image, c.image.size(), stream,
                                         c.section.size() - c.descriptorOffset, c.descriptorOffset);
    walker.setKnownPages(blockreader::knownPages(c));
    QVector<int> lineCounts(map->pages.size(), 0);
    QBitArray covered(c.image.size());
    blockreader::ValueDescriptor d;
    map->values.reserve(static_cast<int>(qMin<quint32>(c.valueCount, 1u << 20)));
    for (quint32 i = 0; i < c.valueCount; ++i) {
        if (!walker.next(&d)) {
            failure->reason = walker.fault();
            return false;
        }
        MapValue value;
        value.address = d.address;
        value.width = d.width;
        value.page = position.value(d.pageIndex);
        value.continuation = d.continuation == 1;
        value.line = nextLine(&lineCounts[value.page], value.continuation);
        value.tag = d.tag;
        value.text = valueformatter::valueText(d.tag, image + d.address, d.width);
        covered.fill(true, d.address, d.address + d.width);
        map->values.append(value);
    }
    addUncovered(c.image, covered, map);
    return true;
}

} // namespace

bool mapFromBlock(const QByteArray &block, MemoryMap *map, MapFailure *failure)
{
    *map = MemoryMap();
    map->fromBlock = true;
    if (block.isEmpty())
        return true; // the empty block: no pages and no values
    blockreader::BlockContents contents;
    if (!blockreader::readBlock(block, &contents)) {
        failure->reason = contents.fault;
        return false;
    }
    map->imageLength = contents.image.size();
    QHash<int, int> position; // page index (low 8 bits) -> place in the page table
    for (const blockreader::PageTableEntry &entry : contents.pages) {
        if (!position.contains(entry.pageIndex & 0xFF))
            position.insert(entry.pageIndex & 0xFF, map->pages.size());
        map->pages.append({QString::fromLocal8Bit(entry.name), entry.passwordFlag != 0});
    }
    return walkValues(contents, position, map, failure);
}

bool mapFromProject(const QString &projectPath, MemoryMap *map, MapFailure *failure)
{
    Q_UNUSED(projectPath);
    Q_UNUSED(map);
    failure->reason = QStringLiteral("maps of projects are not built yet");
    return false;
}

int reportMapFailure(const MapFailure &failure, int exitCode)
{
    // A project that does not compile: its messages, as a compile gives them.
    for (const QString &message : failure.messages)
        fail(message);
    if (!failure.reason.isEmpty())
        fail(failure.reason);
    return exitCode;
}

bool mapFromPath(const QString &path, MemoryMap *map, MapFailure *failure)
{
    if (isPrjProject(path))
        return mapFromProject(path, map, failure);
    QByteArray block;
    QString error;
    if (!readInput(path, &block, &error)) {
        failure->reason = error;
        return false;
    }
    if (!mapFromBlock(block, map, failure)) {
        failure->reason = QStringLiteral("%1: %2").arg(path, failure->reason);
        return false;
    }
    return true;
}

} // namespace cli
