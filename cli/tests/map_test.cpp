// initdat map, diff, info --json and dump --json end to end: golden outputs
// of the example project, the exit codes of diff, and maps of blocks whose
// pages, lines and uncovered bytes a decompile would rebuild.
#include "blockbuilder.h"
#include "projectgenerator.h"
#include "rawsqlite.h"
#include "testproject.h"

#include "block/blockreader.h"
#include "decompile/blockrender.h"
#include "workflows/map/mapsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using testblock::bytes;
using testblock::desc;
using testblock::gap;
using testblock::Page;

namespace {

// Runs the initdat command-line tool through runCli and checks what map, diff, info --json and
// dump --json print and the exit codes they give. ExampleMaps runs a shell script once per suite
// to build the example project and its block in a shared temporary directory. It then makes
// project B by editing DATA1 and adding a page, and compiles B. Each test in that suite first
// asserts the static ready flag. Outputs are compared with golden files after the temporary path
// and compile stamps are masked. BlockMaps writes hand-built blocks and checks that mapFromBlock
// lists the same values and pages as renderBlock's rebuilt pages, with both reduced to strings by
// entry.
const char goldenDir[] = INITDAT_SOURCE_DIR "/tests/golden/";

// Gives false when the file cannot be opened or when fewer bytes are written than given. The QFile
// closes when it goes out of scope. Tests use it for their inputs, and expectGolden uses it in
// update mode.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The && stops at a failed open, so nothing is written then.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Failures are recorded as non-fatal expectations, so the caller goes on with whatever object()
// returns; for input that is not an object, later field checks read null or default values and
// fail there.
QJsonObject parseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(document.isObject());
    return document.object();
}

// Every value of a block's map as "address+width page:line text tag flag",
// sorted, and its pages as "name password".
struct MapEntries {
    // One entry() string per value, sorted, so the comparison ignores the order in which the
    // values were listed.
    QStringList values;
    // Left unsorted, so a difference in page order also makes two maps unequal.
    QStringList pages;
};

QString entry(int address, int width, const QString &page, int line, const QString &text, int tag,
              bool continuation)
{
    // The continuation flag becomes a word, so a value that differs only in that flag still yields
    // a different string.
    return QStringLiteral("%1+%2 %3:%4 %5 %6 %7")
        .arg(address)
        .arg(width)
        .arg(page)
        .arg(line)
        .arg(text)
        .arg(tag)
        .arg(continuation ? QStringLiteral("cont") : QStringLiteral("new"));
}

// Each value names its page by looking v.page up as an index into map.pages; QList::value returns
// a default MapPage for an index out of range, so such a value gets an empty page name rather than
// a crash.
MapEntries entriesOf(const initdat::MemoryMap &map)
{
    MapEntries e;
    for (const initdat::MapValue &v : map.values)
        e.values << entry(v.address, v.width, map.pages.value(v.page).name, v.line, v.text, v.tag,
                          v.continuation);
    for (const initdat::MapPage &page : map.pages)
        e.pages << page.name + (page.passwordEnabled ? " pw" : " -");
    // Only the values are sorted; the pages keep the map's order, as in entriesOfRendering.
    std::sort(e.values.begin(), e.values.end());
    return e;
}

// The same from the pages a decompile rebuilds: the rendered values, and the
// lines "VB<offset>     <byte>" of the page that keeps uncovered bytes.
MapEntries entriesOfRendering(const decompile::RenderOutput &rendered)
{
    // Values, pages and fallback lines all go into one MapEntries, so they compare directly with
    // entriesOf.
    MapEntries e;
    for (const decompile::RenderedValue &v : rendered.values) {
        QString page;
        for (const decompile::RenderedPage &p : rendered.pages) {
            // The rendered value carries only the low 8 bits of its page index, so pages are
            // matched on those bits. The first page in rendered.pages wins: with indexes 1 and 257
            // both give 1, and the earlier page names the value.
            if ((p.pageIndex & 0xFF) == v.pageIndex) {
                page = p.name;
                break;
            }
        }
        // The rendered flag is an integer; only 1 counts as a continuation, as in the map's bool.
        e.values << entry(v.address, v.width, page, v.line, v.text, v.tag, v.continuation == 1);
    }
    for (const decompile::RenderedPage &p : rendered.pages)
        e.pages << p.name + (p.passwordEnabled ? " pw" : " -");
    // SkipEmptyParts drops empty pieces, including the one after the final newline, so line
    // numbers count only real lines.
    const QStringList fallback = rendered.fallbackText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < fallback.size(); ++i) {
        // mid(2) removes the two-letter prefix, and splitting with SkipEmptyParts collapses the
        // padding. "VB8     -128" gives the parts "8" and "-128".
        const QStringList parts = fallback.at(i).mid(2).split(' ', Qt::SkipEmptyParts);
        // Each fallback line becomes a one-byte value on the fallback page, with line i+1
        // (1-based), tag 0 and never a continuation; the second line above becomes "8+1 <fallback
        // page>:2 -128 0 new".
        e.values << entry(parts.value(0).toInt(), 1, decompile::fallbackPageName(), i + 1,
                          parts.value(1), 0, false);
    }
    // The fallback page is listed last and only when it has at least one line.
    if (!fallback.isEmpty())
        e.pages << decompile::fallbackPageName() + " -";
    std::sort(e.values.begin(), e.values.end());
    return e;
}

// The map of `block` against the decompile's rendering of it.
void expectMapIsRendering(const QByteArray &block, int imageLength)
{
    // ASSERT_* inside this void helper returns only from the helper, so the calling loop goes on
    // with its next case.
    initdat::MemoryMap map;
    initdat::MapFailure failure;
    ASSERT_TRUE(initdat::mapFromBlock(block, &map, &failure)) << failure.reason.toStdString();
    const decompile::RenderOutput rendered = decompile::renderBlock(block);
    ASSERT_TRUE(rendered.success);
    // The rendering is the expected side: the map must name each value on the page and line that
    // renderBlock rebuilds.
    const MapEntries expected = entriesOfRendering(rendered);
    const MapEntries actual = entriesOf(map);
    EXPECT_EQ(actual.values, expected.values);
    EXPECT_EQ(actual.pages, expected.pages);
    // Rules out a pass where both sides are empty and therefore equal.
    EXPECT_FALSE(actual.values.isEmpty());
    EXPECT_TRUE(map.fromBlock);
    // imageLength is checked against the length the caller passes, taken from the block reader or
    // from the test's own image.
    EXPECT_EQ(map.imageLength, imageLength);
}

// The example project of examples/ (A), its block, and a project B made from
// it with one value changed, one line moved to another address and a page
// added.
class ExampleMaps : public testing::Test
{
protected:
    // Runs once before the first ExampleMaps test. The directory is a heap pointer because it is
    // static and must outlive single tests; TearDownTestSuite deletes it. buildDir is the parent
    // of the directory that holds the CLI executable.
    static void SetUpTestSuite()
    {
        out = new QTemporaryDir;
        const QString buildDir =
            QFileInfo(QStringLiteral(INITDAT_CLI_PATH)).absoluteDir().absoluteFilePath("..");
        QProcess script;
        script.start(QStringLiteral("sh"),
                     {QStringLiteral(INITDAT_SOURCE_DIR "/examples/build-example.sh"), buildDir,
                      out->path()});
        // Each later step is joined with ready &&, so the first failure skips the rest. SetUp then
        // fails every test with one clear message instead of many failing on missing files.
        ready = script.waitForFinished(120000) && script.exitCode() == 0;
        // B starts as a byte copy of the project the script built.
        ready = ready && QFile::copy(project(), projectB());
        QString data1 = QString::fromUtf8(readFile(INITDAT_SOURCE_DIR "/examples/pages/DATA1.txt"));
        // Two edits make the diff cases: one value text changes, and one line moves from VB36 to
        // VB38. DiffFindsChangedMovedAndAddedValuesAndPages expects exactly these as "changed" and
        // "moved".
        data1.replace(QStringLiteral("16#7F"), QStringLiteral("16#7E"));
        data1.replace(QStringLiteral("VB36 MaxLevel"), QStringLiteral("VB38 MaxLevel"));
        // The edited text is written to the output directory, and "page set" then replaces B's
        // DATA1 with it.
        ready = ready && writeFile(out->path() + "/DATA1.txt", data1.toUtf8());
        ready =
            ready &&
            runCli({"page", "set", projectB(), "DATA1", out->path() + "/DATA1.txt"}).exitCode == 0;
        // The new page's text is passed as runCli's second argument. Its one line at VB60 gives
        // the two added values at 60 and 61 that the diff test expects.
        ready = ready &&
                runCli({"page", "add", projectB(), "DATA3"}, "// added\nVB60 1, 2\n").exitCode == 0;
        // Only B is compiled here; A's block is expected to have been written by the script.
        ready = ready && runCli({"compile", projectB(), "-o", blockB()}).exitCode == 0;
    }
    static void TearDownTestSuite()
    {
        // Reset to null after the delete so the pointer does not dangle between suites.
        delete out;
        out = nullptr;
    }
    // An assertion in SetUp stops the test before its body runs.
    void SetUp() override { ASSERT_TRUE(ready) << "the example projects could not be built"; }

    // These paths lie in the shared directory and are only valid after SetUpTestSuite has run.
    static QString project() { return out->path() + "/example.idp"; }
    static QString block() { return out->path() + "/example.blk"; }
    static QString projectB() { return out->path() + "/changed.idp"; }
    static QString blockB() { return out->path() + "/changed.blk"; }

    // Compares with the golden file; INITDAT_UPDATE_GOLDEN=1 rewrites it.
    static void expectGolden(const char *name, QByteArray actual)
    {
        // The run-specific temporary path becomes "OUT", so the golden files do not depend on
        // where the directory was made.
        actual.replace(out->path().toUtf8(), "OUT");
        // The time stamp of a compile changes from run to run.
        actual = QString::fromUtf8(actual)
                     .replace(QRegularExpression(QStringLiteral("\"timeStamp\": \"[0-9a-f ]*\"")),
                              QStringLiteral("\"timeStamp\": \"STAMP\""))
                     .toUtf8();
        // goldenDir ends in a slash, so the name is appended directly.
        const QString path = QLatin1String(goldenDir) + QLatin1String(name);
        // In update mode the file is rewritten first; the comparison below then reads back the
        // same bytes and passes.
        if (qEnvironmentVariableIsSet("INITDAT_UPDATE_GOLDEN")) {
            ASSERT_TRUE(writeFile(path, actual));
        }
        // Compared as std::string so that gtest prints both texts on a mismatch.
        EXPECT_EQ(QString::fromUtf8(actual).toStdString(),
                  QString::fromUtf8(readFile(path)).toStdString())
            << "golden file " << name;
    }

    // Shared by all tests of the suite; set in SetUpTestSuite and null outside it.
    static QTemporaryDir *out;
    static bool ready;
};

// Static members need one definition outside the class.
QTemporaryDir *ExampleMaps::out = nullptr;
bool ExampleMaps::ready = false;

TEST_F(ExampleMaps, OutputsMatchTheirGoldenFiles)
{
    struct Case {
        const char *golden;
        QStringList args;
        int exitCode;
    };
    // The two diff cases compare A's block with project B, which differs, so they expect exit code
    // 1.
    const Case cases[] = {
        {"map-block.txt", {"map", block()}, 0},
        {"map-block.json", {"map", block(), "--json"}, 0},
        {"map-project.txt", {"map", project()}, 0},
        {"map-project.json", {"map", project(), "--json"}, 0},
        {"info.json", {"info", project(), "--json"}, 0},
        {"dump.json", {"dump", block(), "--json"}, 0},
        {"diff.txt", {"diff", block(), projectB()}, 1},
        {"diff.json", {"diff", block(), projectB(), "--json"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.constData();
        // Stderr must stay empty even for a diff that exits 1, so 1 reports differences and not an
        // error.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
        expectGolden(c.golden, r.out);
        // JSON outputs must also parse as one object, checked by parseObject's expectations.
        if (QByteArray(c.golden).endsWith(".json"))
            parseObject(r.out);
    }
}

// The map reads the block once and still shows each value on the line of
// the page that a decompile rebuilds.
TEST_F(ExampleMaps, BlockMapIsWhatADecompileRebuilds)
{
    // Covers A's block and B's compiled block.
    for (const QString &path : {block(), blockB()}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = readFile(path);
        blockreader::BlockContents contents;
        // The block reader is used here only to learn the image length that the map must report.
        ASSERT_TRUE(blockreader::readBlock(bytes, &contents));
        expectMapIsRendering(bytes, contents.image.size());
    }
}

TEST_F(ExampleMaps, DiffFindsChangedMovedAndAddedValuesAndPages)
{
    const CliResult r = runCli({"diff", block(), projectB(), "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err.constData();
    const QJsonObject doc = parseObject(r.out);
    EXPECT_FALSE(doc.value("same").toBool());
    QStringList found;
    for (const QJsonValue &v : doc.value("values").toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonObject a = o.value("a").toObject();
        const QJsonObject b = o.value("b").toObject();
        found << QStringLiteral("%1 %2 %3 -> %4 %5")
                     .arg(o.value("change").toString())
                     .arg(a.value("address").toInt(-1))
                     .arg(a.value("text").toString())
                     .arg(b.value("address").toInt(-1))
                     .arg(b.value("text").toString());
    }
    // The order is changed, then moved, then added. An added value has no "a" side, so toInt(-1)
    // yields -1 and the empty text leaves a double space.
    EXPECT_EQ(found, QStringList({"changed 1 16#7F -> 1 16#7E", "moved 36 16#64 -> 38 16#64",
                                  "added -1  -> 60 1", "added -1  -> 61 2"}));
    const QJsonArray pages = doc.value("pages").toArray();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.at(0).toObject().value("change").toString(), QStringLiteral("added"));
    EXPECT_EQ(pages.at(0).toObject().value("name").toString(), QStringLiteral("DATA3"));
    // A null imageLength stands for lengths that are equal on both sides.
    EXPECT_TRUE(doc.value("imageLength").isNull()); // both images end at VB141
}

TEST_F(ExampleMaps, SameContentIsSameWhateverTheStampOrTheForm)
{
    QByteArray restamped = readFile(block());
    // Makes sure the block is longer than the sixteen bytes from offset 12 that are overwritten
    // below.
    ASSERT_GT(restamped.size(), 28);
    // Each of those bytes gets a value computed from its index; the test treats them as the stamp,
    // which diff must ignore.
    for (int i = 12; i < 28; ++i)
        restamped[i] = char(0x5A ^ i);
    const QString restampedPath = out->path() + "/restamped.blk";
    ASSERT_TRUE(writeFile(restampedPath, restamped));
    // Block against restamped block, project against its own block, a project against itself, and
    // B against B's block; each must report "same" with exit code 0.
    const QStringList pairs[] = {
        {block(), restampedPath},
        {project(), block()},
        {project(), project()},
        {projectB(), blockB()},
    };
    for (const QStringList &pair : pairs) {
        SCOPED_TRACE(pair.join(" ").toStdString());
        const CliResult r = runCli({"diff", pair.at(0), pair.at(1)});
        EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
        EXPECT_TRUE(r.out.endsWith("same\n")) << r.out.constData();
    }
}

TEST_F(ExampleMaps, DiffTroubleIsExitTwoWithOneLine)
{
    // Dropping the last byte leaves a block that cannot be read.
    QByteArray damaged = readFile(block());
    damaged.chop(1);
    const QString damagedPath = out->path() + "/damaged.blk";
    ASSERT_TRUE(writeFile(damagedPath, damaged));
    // This path is never created, so one side of the diff is missing.
    const QString missing = out->path() + "/missing.blk";
    for (const QStringList &args :
         {QStringList{"diff", block(), missing}, QStringList{"diff", damagedPath, block()}}) {
        const CliResult r = runCli(args);
        // Exit code 2 marks a side that cannot be read, unlike the 1 that differences give; stdout
        // stays empty and stderr holds one line.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(isOneErrorLine(r)) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(ExampleMaps, ProjectMapWritesNoFile)
{
    // A separate directory, so that only files written by map or diff could change its listing.
    const QString dir = out->path() + "/alone";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString copy = dir + "/example.idp";
    ASSERT_TRUE(QFile::copy(project(), copy));
    const QStringList before = QDir(dir).entryList(QDir::Files);
    EXPECT_EQ(runCli({"map", copy}).exitCode, 0);
    EXPECT_EQ(runCli({"diff", copy, block()}).exitCode, 0);
    // The file listing must be the same after map and diff as before them.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), before);
}

// The largest generated project fills the whole V memory: its map has no
// free range, counts every value its block holds, and equals its block.
TEST(CliMap, LargestProjectFillsTheWholeMap)
{
    QTemporaryDir dir;
    const QString projectPath = dir.path() + "/largest.idp";
    const QString blockPath = dir.path() + "/largest.blk";
    ASSERT_TRUE(projectgenerator::writeProject(projectPath, projectgenerator::fullPageCount));
    // The large project gets a longer timeout passed to runCli.
    const CliResult map = runCli({"map", projectPath, "--json"}, QByteArray(), 300000);
    ASSERT_EQ(map.exitCode, 0) << map.err.constData();
    const QJsonObject doc = parseObject(map.out);
    EXPECT_EQ(doc.value("usedBytes").toInt(), 65536);
    EXPECT_EQ(doc.value("vSize").toInt(), 65536);
    // With every byte used, the free list is empty and largestFree is null rather than a
    // zero-length range.
    EXPECT_TRUE(doc.value("free").toArray().isEmpty());
    EXPECT_TRUE(doc.value("largestFree").isNull());
    EXPECT_EQ(doc.value("pages").toArray().size(), projectgenerator::fullPageCount);

    ASSERT_EQ(runCli({"compile", projectPath, "-o", blockPath}, QByteArray(), 300000).exitCode, 0);
    const QJsonObject dump = parseObject(runCli({"dump", blockPath, "--json"}).out);
    // The map built from the project must count as many values as dump finds in the compiled
    // block.
    EXPECT_EQ(doc.value("valueCount").toInt(), dump.value("valueCount").toInt());
    EXPECT_EQ(doc.value("values").toArray().size(), dump.value("values").toArray().size());
    // The project and its own compiled block must compare as the same.
    const CliResult diff = runCli({"diff", projectPath, blockPath}, QByteArray(), 300000);
    EXPECT_EQ(diff.exitCode, 0) << diff.out.right(2000).constData() << diff.err.constData();
}

// Pages swapped, one of them protected, and a larger V memory: the page table
// and size changes are reported, while the values stay the same.
TEST(CliDiff, PageOrderProtectionAndSizeChanges)
{
    // The second argument sets the size that diff later reports as vSize: 100 here and 200 for b.
    TempProject a(QStringLiteral("GENERIC"), QStringLiteral("100"));
    TempProject b(QStringLiteral("GENERIC"), QStringLiteral("200"));
    ASSERT_TRUE(a.addPage(QStringLiteral("P1"), QStringLiteral("VB0 1\n")));
    ASSERT_TRUE(a.addPage(QStringLiteral("P2"), QStringLiteral("VB1 2\n")));
    ASSERT_TRUE(b.addPage(QStringLiteral("P2"), QStringLiteral("VB1 2\n")));
    ASSERT_TRUE(b.addPage(QStringLiteral("P1"), QStringLiteral("VB0 1\n")));
    // Only P1 in b gets a password, which gives the "protection" entry.
    ASSERT_TRUE(b.setPassword(QStringLiteral("P1"), QStringLiteral("abc")));
    const CliResult r = runCli({"diff", a.path(), b.path(), "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err.constData();
    const QJsonObject doc = parseObject(r.out);
    QStringList pages;
    for (const QJsonValue &v : doc.value("pages").toArray()) {
        const QJsonObject o = v.toObject();
        // The first arg call fills %1 and %2 with the two strings at once; the chained calls fill
        // the indexes and the password states.
        pages << QStringLiteral("%1 %2 %3/%4 %5/%6")
                     .arg(o.value("change").toString(), o.value("name").toString())
                     .arg(o.value("a").toObject().value("index").toInt())
                     .arg(o.value("b").toObject().value("index").toInt())
                     .arg(o.value("a").toObject().value("passwordEnabled").toBool() ? "on" : "off")
                     .arg(o.value("b").toObject().value("passwordEnabled").toBool() ? "on" : "off");
    }
    // One page can yield more than one entry: P1 is both reordered and changed in protection.
    EXPECT_EQ(pages.join(" | ").toStdString(),
              "reordered P1 0/1 off/on | protection P1 0/1 off/on | reordered P2 1/0 off/off");
    // No value entries: addresses and texts are equal, only the page table differs.
    EXPECT_TRUE(doc.value("values").toArray().isEmpty());
    EXPECT_EQ(doc.value("vSize").toObject().value("a").toInt(), 100);
    EXPECT_EQ(doc.value("vSize").toObject().value("b").toInt(), 200);
    // The passwords themselves appear nowhere.
    EXPECT_FALSE(r.out.toLower().contains("abc"));
}

// A '%' in a page name is text in every text output, not a place holder
// that the numbers of the line fill in.
TEST(CliMap, PercentInPageNamesStaysText)
{
    TempProject a(QStringLiteral("GENERIC"), QStringLiteral("100"));
    TempProject b(QStringLiteral("GENERIC"), QStringLiteral("100"));
    // Page names with "%1" and "%1%2" check that these stay literal in the map, dump and diff
    // texts.
    ASSERT_TRUE(a.addPage(QStringLiteral("P%1 x"), QStringLiteral("VB20 9\n")));
    ASSERT_TRUE(a.addPage(QStringLiteral("Q"), QStringLiteral("VB30 1\n")));
    ASSERT_TRUE(b.addPage(QStringLiteral("Q"), QStringLiteral("VB30 1\n")));
    ASSERT_TRUE(b.addPage(QStringLiteral("P%1 x"), QStringLiteral("VB20 10\n")));
    ASSERT_TRUE(b.addPage(QStringLiteral("N%1%2"), QStringLiteral("VB50 1\n")));

    const CliResult map = runCli({"map", a.path()});
    ASSERT_EQ(map.exitCode, 0) << map.err.constData();
    // The expected line gives the column layout of the text map for VB20 on page "P%1 x".
    EXPECT_TRUE(map.out.contains("VB20     VB20          1  P%1 x      1      1\n"))
        << map.out.constData();

    const QString block = a.dir() + "/a.blk";
    ASSERT_EQ(runCli({"compile", a.path(), "-o", block}).exitCode, 0);
    const CliResult dump = runCli({"dump", block});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.constData();
    EXPECT_TRUE(dump.out.contains(
        "      47  VB20      1       3 byte, unsigned            new   P%1 x       9\n"))
        << dump.out.constData();

    // Between a and b, "P%1 x" moves, its value changes from 9 to 10, and "N%1%2" is added.
    const CliResult diff = runCli({"diff", a.path(), b.path()});
    ASSERT_EQ(diff.exitCode, 1) << diff.err.constData();
    for (const char *line :
         {"page added     N%1%2 (index 2, password off)\n", "page moved     P%1 x (index 0 -> 1)\n",
          "changed  VB20  9 -> 10  (P%1 x line 1 -> P%1 x line 1)\n",
          "added    VB50  1  (N%1%2 line 1)\n"})
        EXPECT_TRUE(diff.out.contains(line)) << line << "\n" << diff.out.constData();
    // The reversed diff reports the same page as removed.
    const CliResult removed = runCli({"diff", b.path(), a.path()});
    EXPECT_TRUE(removed.out.contains("page removed   N%1%2 (index 2, password off)\n"))
        << removed.out.constData();
}

TEST(CliMap, ProjectThatDoesNotCompileGivesItsErrors)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    // Both pages are written so that compiling them fails, so no map can be built from them.
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1\nVB99 1, 2\n")));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA2"), QStringLiteral("VW0 5\n")));
    const CliResult map = runCli({"map", project.path()});
    // A project that does not compile makes map exit 1 with nothing on stdout.
    EXPECT_EQ(map.exitCode, 1);
    EXPECT_TRUE(map.out.isEmpty());
    const QString err = QString::fromUtf8(map.err);
    EXPECT_TRUE(err.startsWith("Init V Data Page DATA1:line 2,ERROR 2771")) << map.err.constData();
    EXPECT_TRUE(err.contains("\nInit V Data Page DATA1:line 1,ERROR 2770")) << map.err.constData();
    // The failed map must leave no usevinidb.dat in the project directory.
    EXPECT_FALSE(QFileInfo::exists(project.dir() + "/usevinidb.dat"));
    const CliResult diff = runCli({"diff", project.path(), project.path()});
    // diff reports the same failure with exit code 2, its code for a side that cannot be read.
    EXPECT_EQ(diff.exitCode, 2);
    // The messages as a compile prints them, line for line.
    const CliResult compile = runCli({"compile", project.path()});
    EXPECT_EQ(compile.exitCode, 1);
    // map and diff must print stderr byte for byte as compile does.
    EXPECT_EQ(map.err, compile.err);
    EXPECT_EQ(diff.err, compile.err);
}

// A project that opens but whose pages cannot be read: the compile's notice,
// then the store's reason, as a compile gives them.
TEST(CliMap, UnreadableProjectGivesTheStoreReason)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1")));
    RawSqlite raw;
    ASSERT_TRUE(raw.isValid() && raw.open(project.path()));
    // Dropping the table leaves a file that still opens, but its pages can no longer be read.
    ASSERT_TRUE(raw.exec("DROP TABLE objects"));
    raw.close();
    const CliResult map = runCli({"map", project.path()});
    EXPECT_EQ(map.exitCode, 1);
    EXPECT_TRUE(map.out.isEmpty());
    EXPECT_EQ(map.err, runCli({"compile", project.path()}).err);
    // The message must end with the store's own reason after the notice.
    EXPECT_TRUE(map.err.endsWith(": cannot read project: no such table: objects\n"))
        << map.err.constData();
}

class BlockMaps : public testing::Test
{
protected:
    // Each call writes a new file, b1.blk, b2.blk and so on, through the pre-increment. EXPECT is
    // used because ASSERT_* cannot appear in a function that returns a value.
    QString write(const QByteArray &block)
    {
        const QString path = dir.path() + QStringLiteral("/b%1.blk").arg(++files);
        EXPECT_TRUE(writeFile(path, block));
        return path;
    }
    QTemporaryDir dir;
    int files = 0;
};

// A page whose first value continues a line, a value that occupies no byte,
// a line of another page right behind, and two image bytes that no value
// covers (one of them 0, which a decompile drops).
TEST_F(BlockMaps, LinesAndUncoveredBytesAreThoseOfTheRebuiltPages)
{
    // B's third field gives it a password, as the check on pageList index 1 shows below.
    const QVector<Page> pages = {{"A", 0}, {"B", 1, 2}};
    const QByteArray image = bytes({0, 0xFF, 1, 2, 3, 0x12, 0x34, 0, 0x80});
    const QByteArray stream =
        gap(2) + desc(3, 1, 0) + desc(29, 1, 0, 0) + desc(3, 1, 0) + desc(3, 0, 0) + desc(10, 0, 1);
    const QString path = write(testblock::block(image, testblock::section(pages, 5, stream)));
    const CliResult r = runCli({"map", path, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject doc = parseObject(r.out);
    QStringList values;
    for (const QJsonValue &v : doc.value("values").toArray()) {
        const QJsonObject o = v.toObject();
        values << QStringLiteral("%1+%2 %3:%4 %5")
                      .arg(o.value("address").toInt())
                      .arg(o.value("width").toInt())
                      .arg(o.value("page").toString())
                      .arg(o.value("line").toInt())
                      .arg(o.value("text").toString());
    }
    // The nonzero bytes at 1 and 8 that no value covers appear on the fallback page as signed
    // bytes, 0xFF as -1 and 0x80 as -128. The zero bytes at 0 and 7 appear nowhere. "3+0" is the
    // value that takes no byte.
    EXPECT_EQ(values, QStringList({"1+1 _PLC_DATA0:1 -1", "2+1 A:1 1", "3+0 A:1 ''", "3+1 A:1 2",
                                   "4+1 A:2 3", "5+2 B:1 16#1234", "8+1 _PLC_DATA0:2 -128"}));
    QStringList used;
    for (const QJsonValue &v : doc.value("used").toArray()) {
        const QJsonObject o = v.toObject();
        used << QStringLiteral("%1-%2 %3:%4 %5")
                    .arg(o.value("start").toInt())
                    .arg(o.value("end").toInt())
                    .arg(o.value("page").toString())
                    .arg(o.value("line").toInt())
                    .arg(o.value("valueCount").toInt());
    }
    // A used range joins the bytes of one page line. 2-3 A:1 counts 3 values because the
    // zero-width value at 3 is included.
    EXPECT_EQ(used, QStringList({"1-1 _PLC_DATA0:1 1", "2-3 A:1 3", "4-4 A:2 1", "5-6 B:1 1",
                                 "8-8 _PLC_DATA0:2 1"}));
    // usedBytes is 1+2+1+2+1 = 7 from the ranges above; extent is the image length of 9.
    EXPECT_EQ(doc.value("usedBytes").toInt(), 7);
    EXPECT_EQ(doc.value("extent").toInt(), 9);
    // A block carries no V memory size, so vSize is null.
    EXPECT_TRUE(doc.value("vSize").isNull());
    const QJsonObject largest = doc.value("largestFree").toObject();
    // Bytes 0 and 7 are both free runs of length 1; the one at the lower address is reported.
    EXPECT_EQ(largest.value("start").toInt(), 0);
    EXPECT_EQ(largest.value("length").toInt(), 1);
    const QJsonArray pageList = doc.value("pages").toArray();
    ASSERT_EQ(pageList.size(), 3);
    EXPECT_TRUE(pageList.at(1).toObject().value("passwordEnabled").toBool());
}

// Blocks no compile makes: pages whose first value continues a line, page
// indexes that share their low 8 bits, values that occupy no byte, uncovered
// bytes, a legacy block.
TEST_F(BlockMaps, ValuesAreThoseOfTheRebuiltPages)
{
    const QVector<Page> twoPages = {{"A", 0}, {"B", 1, 2}};
    // A and B have indexes 1 and 257, which share their low 8 bits; C's third field gives it a
    // password.
    const QVector<Page> sharedIndex = {{"A", 1}, {"B", 257}, {"C", 2, 2}};
    const struct {
        const char *what;
        QByteArray image;
        QByteArray block;
    } cases[] = {
        {"continuations", bytes({0, 0xFF, 1, 2, 3, 0x12, 0x34, 0, 0x80}),
         testblock::section(twoPages, 5,
                            gap(2) + desc(3, 1, 0) + desc(29, 1, 0, 0) + desc(3, 1, 0) +
                                desc(3, 0, 0) + desc(10, 0, 1))},
        {"shared low index", bytes({5, 6, 7, 8, 9, 0x7F}),
         testblock::section(sharedIndex, 5,
                            desc(3, 0, 1) + desc(3, 1, 2) + desc(4, 0, 1) + desc(2, 1, 1) +
                                desc(3, 0, 2))},
        {"legacy", bytes({0, 1, 0xFE, 0}), QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty block field selects legacyBlock, which wraps only the image.
        const QByteArray block = c.block.isEmpty() ? testblock::legacyBlock(c.image)
                                                   : testblock::block(c.image, c.block);
        expectMapIsRendering(block, c.image.size());
    }
}

// No compile writes an empty block: a file of 0 bytes is a failed copy, and
// a diff must not call two of them the same.
TEST_F(BlockMaps, EmptyBlockAndDamagedBlockFail)
{
    const QString emptyPath = write(QByteArray());
    const CliResult empty = runCli({"map", emptyPath});
    EXPECT_EQ(empty.exitCode, 1);
    // The exact message includes the path and the byte count.
    EXPECT_EQ(empty.err, ("initdat: " + emptyPath + ": the block is empty (0 bytes)\n").toUtf8());
    EXPECT_TRUE(empty.out.isEmpty()) << empty.out.constData();
    // Two empty files must not count as equal: diff exits 2 with one error line.
    const CliResult diff = runCli({"diff", emptyPath, emptyPath});
    EXPECT_EQ(diff.exitCode, 2);
    EXPECT_TRUE(isOneErrorLine(diff));
    EXPECT_TRUE(diff.out.isEmpty()) << diff.out.constData();

    const QVector<Page> pages = {{"A", 0}};
    // A one-byte image with a value stream the map rejects gives exit 1 and one error line.
    const QByteArray bad =
        testblock::block(bytes({1}), testblock::section(pages, 1, desc(17, 0, 0)));
    const CliResult damaged = runCli({"map", write(bad)});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(damaged)) << damaged.err.constData();
    EXPECT_TRUE(damaged.out.isEmpty());
}

// One free byte is "1 byte" in the text and in the HTML summary.
TEST_F(BlockMaps, OneByteIsCountedInTheSingular)
{
    const QVector<Page> pages = {{"A", 0}};
    const QString path = write(testblock::block(
        bytes({0, 7, 8}), testblock::section(pages, 2, gap(1) + desc(3, 0, 0) + desc(3, 0, 0))));
    const CliResult text = runCli({"map", path});
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    EXPECT_TRUE(text.out.contains("\nLargest free range: VB0..VB0 (1 byte)\n"))
        << text.out.constData();
    const QString html = dir.path() + QStringLiteral("/one.html");
    ASSERT_EQ(runCli({"map", path, "--html", html}).exitCode, 0);
    // The HTML file states the same one-byte range in its summary text.
    EXPECT_TRUE(readFile(html).contains("; largest free range VB0..VB0 (1 byte)"));
}

// Page names reach the JSON and HTML outputs as text, never as markup.
TEST_F(BlockMaps, PageNamesAreEscapedInJsonAndHtml)
{
    // The name holds markup, quotes, a backslash and a two-byte UTF-8 letter.
    const QByteArray name("</script><b>\"K\xC3\xBChler\"\\");
    const QVector<Page> pages = {{name, 0}};
    const QString path =
        write(testblock::block(bytes({7}), testblock::section(pages, 1, desc(3, 0, 0))));
    const CliResult json = runCli({"map", path, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.constData();
    const QJsonObject doc = parseObject(json.out);
    // JSON escaping must round-trip the name exactly.
    EXPECT_EQ(doc.value("pages").toArray().at(0).toObject().value("name").toString(),
              QString::fromUtf8(name));
    const QString html = dir.path() + "/map.html";
    ASSERT_EQ(runCli({"map", path, "--html", html}).exitCode, 0);
    const QByteArray page = readFile(html);
    EXPECT_FALSE(page.contains("</script><b>"));
    // Only the page's own two script elements may close; the name must not add a third
    // "</script>".
    EXPECT_EQ(page.count("</script>"), 2);
}

} // namespace
