// The floor: only the work that a compile or a decompile of the same
// generated projects cannot avoid, through the same store. Compile and
// decompile are reported as ratios to it (bench/ratios.sh).
//
// Compile floor: read every page record in one query, decode each record and
// its text, one pass over every character that builds the V image, compress
// a page section of the real size, assemble the block and write the
// used-address file.
// Decompile floor: inflate the page section of the real block, walk the
// descriptors and render every value in its recorded form (binary,
// hexadecimal, decimal, real, string) with one conversion each straight into
// the page's bytes, build the page records and replace all pages in one store
// write.
//
// The whole-process comparison uses initdat_floor (bench/floor/), a floor
// that links none of the project's libraries. This program also writes
// the generated projects for it:
//   floor_bench --write-project PATH [PAGES]   writes a generated project
#include "floorvalues.h"
#include "projectgenerator.h"

#include <prjobjectchildren.h>
#include <prjproject.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int vSize = 65536;
constexpr int headerSize = 36;

void putBigEndian32(char *p, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char(value >> (24 - 8 * i));
}

// The text array of a data page record: two arrays, each a 32-bit
// big-endian count and its bytes; the second is the text.
QByteArray recordText(const QByteArray &record)
{
    const auto *p = reinterpret_cast<const uchar *>(record.constData());
    const qint64 size = record.size();
    if (size < 4)
        return QByteArray();
    quint32 first = readBigEndian(p, 4);
    if (first == 0xFFFFFFFFu)
        first = 0;
    if (first > size - 8)
        return QByteArray();
    const qint64 at = 8 + qint64(first);
    const quint32 count = readBigEndian(p + 4 + first, 4);
    if (count == 0xFFFFFFFFu || count > size - at)
        return QByteArray();
    return record.mid(int(at), int(count));
}

QByteArray pageRecord(const std::string &text)
{
    QByteArray record(9 + int(text.size()), Qt::Uninitialized);
    char *p = record.data();
    putBigEndian32(p, 1);
    p[4] = 0;
    putBigEndian32(p + 5, quint32(text.size()));
    std::memcpy(p + 9, text.data(), text.size());
    return record;
}

// The largest page section a valid block can carry: 255 pages with the
// longest names, one descriptor of four bytes per V byte.
constexpr uLong maxSectionSize = 1 + 255 * (1 + 255 + 4 + 1 + 2) + 4 + uLong(vSize) * 4;

// The uncompressed page section of a block; empty when it does not inflate.
QByteArray inflateSection(const QByteArray &block)
{
    const auto *p = reinterpret_cast<const uchar *>(block.constData());
    const quint32 imageLength = readBigEndian(p + 32, 4);
    const int streamOffset = headerSize + int(imageLength) + 3;
    QByteArray section(int(maxSectionSize), Qt::Uninitialized);
    uLongf length = maxSectionSize;
    if (uncompress(reinterpret_cast<Bytef *>(section.data()), &length, p + streamOffset,
                   uLong(block.size() - streamOffset)) != Z_OK) {
        return QByteArray();
    }
    section.truncate(int(length));
    return section;
}

struct CompileFloorInput {
    QString projectPath;
    QByteArray section; // the uncompressed page section the real compile builds
};

// One compile floor; the block size as its result (0 on failure).
int compileFloor(const CompileFloorInput &in)
{
    QVector<PrjObjectChild> pages;
    if (!getPrjObjectChildrenContent(in.projectPath, PrjInitDataPages, pages))
        return 0;
    QByteArray image(vSize, '\0');
    char *v = image.data();
    int at = 0;
    for (const PrjObjectChild &page : pages) {
        const QString text = QString::fromLocal8Bit(recordText(page.content));
        for (const QChar c : text) {
            v[at] = char(v[at] + c.unicode());
            at = (at + 1) & (vSize - 1);
        }
    }
    const QByteArray compressed = qCompress(in.section, -1);
    QByteArray block;
    block.reserve(headerSize + vSize + 3 + compressed.size());
    block.append(headerSize, '\0');
    block.append(image);
    block.append(char(2));
    block.append(char(in.section.size() & 0xFF)).append(char((in.section.size() >> 8) & 0xFF));
    block.append(compressed.constData() + 4, compressed.size() - 4);
    putBigEndian32(block.data() + 8, quint32(block.size()));

    QFile used(QFileInfo(in.projectPath).absolutePath() + QStringLiteral("/usevinidb.dat"));
    if (!used.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    QByteArray marks(vSize, '\1');
    used.write(marks);
    return block.size();
}

int tagWidth(uchar tag, uchar stringLength, const uchar *image)
{
    if (tag <= 4)
        return 1;
    if (tag <= 12)
        return 2;
    if (tag <= 23 || tag == 31)
        return 4;
    if (tag == 28)
        return 1 + image[0];
    return tag == 30 ? 2 : stringLength;
}

// Renders every value of the section in the form its tag records; false when the
// section runs short.
bool renderPages(const QByteArray &block, const QByteArray &section, QVector<PrjObjectChild> *pages)
{
    const auto *image = reinterpret_cast<const uchar *>(block.constData()) + headerSize;
    const auto *s = reinterpret_cast<const uchar *>(section.constData());
    const uchar *end = s + section.size();
    const int pageCount = *s++;
    std::vector<std::string> texts(static_cast<size_t>(pageCount));
    pages->resize(pageCount);
    for (int i = 0; i < pageCount; ++i) {
        const int nameLength = *s++;
        (*pages)[i].name = QString::fromLocal8Bit(reinterpret_cast<const char *>(s), nameLength);
        (*pages)[i].property.setPwdEnable(s[nameLength + 4] != 0);
        s += nameLength + 7;
    }
    const quint32 count = s[0] | (s[1] << 8) | (s[2] << 16) | (quint32(s[3]) << 24);
    s += 4;
    int address = 0;
    char piece[64];
    for (quint32 i = 0; i < count; ++i) {
        while (s < end && *s == 0) {
            ++s;
            ++address;
        }
        if (end - s < 3 || pageCount == 0)
            return false;
        const uchar tag = s[0];
        const bool continuation = s[1] == 1;
        std::string &text = texts[size_t(s[2] % pageCount)];
        const uchar stringLength = tag >= 28 ? s[3] : 0;
        s += tag >= 28 ? 4 : 3;
        const int width = tagWidth(tag, stringLength, image + address);
        char *out = piece;
        if (continuation) {
            *out++ = ',';
            *out++ = ' ';
        } else {
            std::memcpy(out, "\nVB", 3);
            out[2] =
                tag <= 4 || tag == 28 || tag == 29 ? 'B' : (tag <= 12 || tag == 30 ? 'W' : 'D');
            out = std::to_chars(out + 3, out + 9, address).ptr;
            std::memcpy(out, "    ", 4);
            out += 4;
        }
        if (tag >= 28) {
            const int skip = tag == 28 ? 1 : 0; // the length byte
            text.append(piece, size_t(out - piece)).append(1, '"');
            text.append(reinterpret_cast<const char *>(image + address + skip),
                        size_t(width - skip));
            text.append(1, '"');
        } else {
            out = putNumber(out, tag, image + address, width);
            text.append(piece, size_t(out - piece));
        }
        address += width;
    }
    for (int i = 0; i < pageCount; ++i)
        (*pages)[i].content = pageRecord(texts[size_t(i)]);
    return true;
}

bool decompileFloor(const QString &projectPath, const QByteArray &block)
{
    const QByteArray section = inflateSection(block);
    QVector<PrjObjectChild> pages;
    return !section.isEmpty() && renderPages(block, section, &pages) &&
           replacePrjObjectChildren(projectPath, PrjInitDataPages, pages);
}

// A generated project, its real compiled block and the block's section.
struct FloorProject {
    QTemporaryDir dir;
    CompileFloorInput input;
    QByteArray block;

    bool make(int pageCount, benchmark::State &state)
    {
        input.projectPath = dir.path() + QStringLiteral("/bench.idp");
        if (!dir.isValid() || !projectgenerator::writeProject(input.projectPath, pageCount) ||
            !projectgenerator::compileProject(input.projectPath, &block)) {
            state.SkipWithError("could not write or compile the project");
            return false;
        }
        input.section = inflateSection(block);
        if (input.section.isEmpty()) {
            state.SkipWithError("the block's page section does not inflate");
            return false;
        }
        return true;
    }
};

void BM_CompileFloor(benchmark::State &state)
{
    FloorProject project;
    if (!project.make(int(state.range(0)), state))
        return;
    for (auto _ : state) {
        const int size = compileFloor(project.input);
        if (size == 0) {
            state.SkipWithError("compile floor failed");
            return;
        }
        benchmark::DoNotOptimize(size);
    }
    state.counters["pages"] = double(state.range(0));
}

void BM_DecompileFloor(benchmark::State &state)
{
    FloorProject project;
    if (!project.make(int(state.range(0)), state))
        return;
    for (auto _ : state) {
        if (!decompileFloor(project.input.projectPath, project.block)) {
            state.SkipWithError("decompile floor failed");
            return;
        }
    }
    state.counters["pages"] = double(state.range(0));
}

BENCHMARK(BM_CompileFloor)
    ->Arg(projectgenerator::fullPageCount / 8)
    ->Arg(projectgenerator::fullPageCount / 4)
    ->Arg(projectgenerator::fullPageCount / 2)
    ->Arg(projectgenerator::fullPageCount)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_DecompileFloor)
    ->Arg(projectgenerator::fullPageCount / 8)
    ->Arg(projectgenerator::fullPageCount / 4)
    ->Arg(projectgenerator::fullPageCount / 2)
    ->Arg(projectgenerator::fullPageCount)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The project writer mode; -1 when the arguments do not ask for it.
int runOnce(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--write-project") == 0) {
        const int pages = argc >= 4 ? std::atoi(argv[3]) : projectgenerator::fullPageCount;
        return projectgenerator::writeProject(QString::fromLocal8Bit(argv[2]), pages) ? 0 : 1;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    const int once = runOnce(argc, argv);
    if (once >= 0)
        return once;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
