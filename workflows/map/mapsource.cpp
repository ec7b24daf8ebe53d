#include "workflows/map/mapsource.h"

#include "workflows/io/boundedread.h"
#include "workflows/project/projectpages.h"
#include "workflows/project/storereason.h"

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
#include <cstdio>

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

// The fallback page of a decompile holds one line "VB<offset>     <byte>" per
// non-zero image byte that no value covers.
void addFallbackValues(const QString &fallbackText, MemoryMap *map)
{
    const QStringList lines = fallbackText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return;
    const int page = map->pages.size();
    map->pages.append({decompile::fallbackPageName(), false});
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).mid(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        MapValue value;
        value.address = parts.value(0).toInt();
        value.width = 1;
        value.page = page;
        value.line = i + 1;
        value.text = parts.value(1);
        map->values.append(value);
    }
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
    const decompile::RenderOutput rendered = decompile::renderBlock(block);
    if (!rendered.success) {
        failure->reason = rendered.fault.text();
        return false;
    }
    QHash<int, int> position; // page index (low 8 bits) -> place in the page table
    for (const decompile::RenderedPage &page : rendered.pages) {
        if (!position.contains(page.pageIndex & 0xFF))
            position.insert(page.pageIndex & 0xFF, map->pages.size());
        map->pages.append({page.name, page.passwordEnabled});
    }
    for (const decompile::RenderedValue &piece : rendered.values) {
        MapValue value;
        value.address = piece.address;
        value.width = piece.width;
        value.page = position.value(piece.pageIndex);
        value.line = piece.line;
        value.tag = piece.tag;
        value.continuation = piece.continuation == 1;
        value.text = piece.text;
        map->values.append(value);
    }
    addFallbackValues(rendered.fallbackText, map);
    sortByAddress(&map->values);
    // The rendering names no image length; the header has it (the image may
    // end in zero bytes that no value covers).
    blockreader::BlockContents contents;
    if (!block.isEmpty() && blockreader::readBlock(block, &contents))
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
