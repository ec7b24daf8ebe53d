#include "workflows/map/mapsource.h"

#include "workflows/io/boundedread.h"
#include "workflows/project/projectpages.h"
#include "workflows/project/storereason.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "codegen/pagecompiler.h"
#include "compiler/projectinput.h"
#include "decompile/blockrender.h"
#include "decompile/valueformatter.h"

#include <prjproject.h>
#include <prjsymboloperator.h>
#include <prjtransaction.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace initdat {

namespace {

// Address order; a value that occupies no byte comes before the value that
// shares its address.
void sortByAddress(QVector<MapValue> *values)
{
    std::stable_sort(values->begin(), values->end(), [](const MapValue &a, const MapValue &b) {
        return a.address != b.address ? a.address < b.address : a.width < b.width;
    });
}

// Line numbers as a decompile writes the page texts: a value starts a new
// line unless its continuation flag is set; a page whose first value is a
// continuation begins with that line.
class LineCounter
{
public:
    int lineOf(const blockreader::ValueDescriptor &d)
    {
        Page &page = m_pages[d.pageIndex];
        const bool startsLine = d.continuation != blockformat::continuationFlag;
        if (!page.started) {
            page.started = true;
            page.firstStartsLine = startsLine;
        }
        if (startsLine)
            ++page.lines;
        return page.firstStartsLine ? page.lines : page.lines + 1;
    }

private:
    struct Page {
        bool started = false;
        bool firstStartsLine = false;
        int lines = 0;
    };
    std::array<Page, 256> m_pages;
};

// The values of the descriptors, in descriptor order; marks the bytes they
// cover in `covered`.
void addBlockValues(const blockreader::BlockContents &contents,
                    const QVector<blockreader::ValueDescriptor> &descriptors,
                    const QHash<int, int> &position, std::vector<char> *covered, MemoryMap *map)
{
    const auto *image = reinterpret_cast<const uchar *>(contents.image.constData());
    LineCounter lines;
    map->values.reserve(descriptors.size());
    for (const blockreader::ValueDescriptor &d : descriptors) {
        std::fill_n(covered->begin() + d.address, d.width, char(1));
        MapValue value;
        value.address = d.address;
        value.width = d.width;
        value.page = position.value(d.pageIndex);
        value.line = lines.lineOf(d);
        value.tag = d.tag;
        value.continuation = d.continuation == blockformat::continuationFlag;
        value.text = valueformatter::valueText(d.tag, image + d.address, d.width);
        map->values.append(value);
    }
}

// A decompile keeps every non-zero image byte that no value covers on one
// more page, one line "VB<offset>     <byte>" each, the byte as a signed
// decimal number.
void addFallbackValues(const QByteArray &image, const std::vector<char> &covered, MemoryMap *map)
{
    const auto *v = reinterpret_cast<const uchar *>(image.constData());
    const int page = map->pages.size();
    int line = 0;
    for (int i = 0; i < image.size(); ++i) {
        if (v[i] == 0 || covered[size_t(i)])
            continue;
        MapValue value;
        value.address = i;
        value.width = 1;
        value.page = page;
        value.line = ++line;
        value.text = QString::number(int(qint8(v[i])));
        map->values.append(value);
    }
    if (line > 0)
        map->pages.append({decompile::fallbackPageName(), false});
}

// Compiles the project's pages in memory: nothing is written anywhere.
bool compileProject(const QString &projectPath, codegen::CompileInput *input,
                    codegen::CompileOutput *output, MapFailure *failure)
{
    // One state of the project for every read, as a compile has.
    const PrjStoreReadScope readScope(projectPath);
    if (!projectinput::read(projectPath, input)) {
        // The notice names no reason; the store's follows, as a compile gives it.
        failure->messages.append(codegen::unreadableProjectNotice());
        const QString reason = prjLastError();
        if (!reason.isEmpty())
            failure->reason = projectMessage(projectPath, reason);
        return false;
    }
    const QString owner = QStringLiteral("initdat");
    PrjSymbolOperator *symbols = PrjSymbolOperator::getInstance(owner, projectPath);
    input->lookup = projectinput::lookupThrough(symbols);
    *output = codegen::compilePages(*input);
    if (symbols)
        PrjSymbolOperator::releaseInstance(owner, symbols);
    if (output->success())
        return true;
    for (const codegen::Diagnostic &d : output->diagnostics)
        failure->messages.append(d.text);
    failure->messages.append(output->notices);
    // A damaged page record stops the compile with the same notice.
    if (output->outcome == codegen::CompileOutput::Unreadable)
        failure->reason = damagedPageReason(projectPath, *input);
    return false;
}

// The 16 bytes that start every SQLite file, and so every project file.
bool hasProjectHeader(const QByteArray &bytes)
{
    static const QByteArray header("SQLite format 3", 16);
    return bytes.startsWith(header);
}

// The first bytes of a regular file; empty for anything else, whose bytes
// could not be read twice (standard input, a pipe).
QByteArray regularFileHead(const QString &path)
{
    if (path == QLatin1String("-") || !QFileInfo(path).isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(16);
}

} // namespace

bool mapFromBlock(const QByteArray &block, MemoryMap *map, MapFailure *failure)
{
    *map = MemoryMap();
    map->fromBlock = true;
    // The empty block stands for a project without pages.
    if (block.isEmpty())
        return true;
    blockreader::BlockContents contents;
    if (!blockreader::readBlock(block, &contents)) {
        failure->reason = contents.failure.text();
        return false;
    }
    QVector<blockreader::ValueDescriptor> descriptors;
    const block::Fault fault = blockreader::walkDescriptors(contents, &descriptors);
    if (!fault.isEmpty()) {
        failure->reason = fault.text();
        return false;
    }
    QHash<int, int> position; // page index (low 8 bits) -> place in the page table
    for (const blockreader::PageTableEntry &page : contents.pages) {
        if (!position.contains(page.pageIndex & 0xFF))
            position.insert(page.pageIndex & 0xFF, map->pages.size());
        map->pages.append({QString::fromLocal8Bit(page.name), page.passwordFlag != 0});
    }
    std::vector<char> covered(size_t(contents.image.size()), 0);
    addBlockValues(contents, descriptors, position, &covered, map);
    addFallbackValues(contents.image, covered, map);
    sortByAddress(&map->values);
    map->imageLength = contents.image.size();
    return true;
}

bool mapFromProject(const QString &projectPath, MemoryMap *map, MapFailure *failure)
{
    *map = MemoryMap();
    codegen::CompileInput input;
    codegen::CompileOutput output;
    if (!compileProject(projectPath, &input, &output, failure))
        return false;
    mapFromCompile(input, output, map);
    return true;
}

void mapFromCompile(const codegen::CompileInput &input, const codegen::CompileOutput &output,
                    MemoryMap *map)
{
    *map = MemoryMap();
    map->vSize = input.vAreaSize;
    map->imageLength = output.image.size();
    for (const codegen::SourcePage &page : qAsConst(input.pages))
        map->pages.append({page.name, page.passwordEnabled});
    const auto *image = reinterpret_cast<const uchar *>(output.image.constData());
    map->values.reserve(output.values.size());
    for (const codegen::PlacedValue &placed : qAsConst(output.values)) {
        MapValue value;
        value.address = placed.address;
        value.width = placed.length;
        value.page = placed.pageIndex;
        value.line = placed.line;
        value.tag = placed.tag;
        value.continuation = placed.continuation == 1;
        value.text = valueformatter::valueText(placed.tag, image + placed.address, placed.length);
        map->values.append(value);
    }
    sortByAddress(&map->values);
}

bool mapFromPath(const QString &path, MemoryMap *map, MapFailure *failure)
{
    if (isPrjProject(path))
        return mapFromProject(path, map, failure);
    // A project file that does not open (busy, damaged, another program's
    // SQLite database) is no block: the store's reason is the one to give.
    const QString storeReason = prjLastError();
    if (hasProjectHeader(regularFileHead(path))) {
        failure->reason = projectMessage(
            path, storeReason.isEmpty() ? QStringLiteral("not a project file") : storeReason);
        return false;
    }
    QByteArray block;
    QString error;
    if (!readBlockInput(path, &block, &error)) {
        failure->reason = error;
        return false;
    }
    const QString source = path == QLatin1String("-") ? QStringLiteral("standard input") : path;
    if (hasProjectHeader(block)) {
        failure->reason = QStringLiteral("%1: holds a project file; a project is read only from "
                                         "its own path")
                              .arg(source);
        return false;
    }
    // No compile writes an empty block: a file of 0 bytes is a failed copy or
    // download, not a block without values.
    if (block.isEmpty()) {
        failure->reason = QStringLiteral("%1: the block is empty (0 bytes)").arg(source);
        return false;
    }
    if (!mapFromBlock(block, map, failure)) {
        failure->reason = QStringLiteral("%1: %2").arg(path, failure->reason);
        return false;
    }
    return true;
}

} // namespace initdat
