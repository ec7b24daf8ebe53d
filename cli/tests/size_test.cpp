// initdat size end to end: the budget of a project, its block and its export,
// the change against a base, the limits of a build gate with their exit
// codes, and the JSON document.
#include "blockbuilder.h"
#include "testproject.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parses the CLI's standard output with EXPECT rather than ASSERT, so a bad document is reported
// but the test goes on; an unparsable or non-object input yields an empty QJsonObject, whose
// lookups then fail the caller's own checks instead of crashing.
QJsonObject parseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(document.isObject());
    return document.object();
}

// Two versions of one project in a V memory of 1000 bytes:
//
//   base (A)   P1  VB0 1, 2, 3, 4         4 bytes  4 values
//              P2  VW10 5                 2 bytes  1 value
//              OLD VB20 1                 1 byte   1 value     7 bytes used
//   input (B)  P1  VB0 1, 2, 3, 4, 5, 6   6 bytes  6 values
//              P2  VW10 5                 2 bytes  1 value
//              NEW VD100 1, 2             8 bytes  2 values
//              SYM Speed 1500             2 bytes  1 value (Speed is VW50)
//                                                              18 bytes used
//
// B grows by 11 bytes; its image ends at VB107 (108 bytes), its largest free
// range is VB108..VB999. B is also compiled to a block and exported to a
// directory, and a page of B has a password, so that the export carries one.
class SizeBudget : public testing::Test
{
protected:
    // Runs once before the suite's tests, and every test shares the projects through static
    // pointers, so no test may change them. The steps are joined with &&, so the first failing
    // page, symbol, password, compile or export stops the chain and leaves ready false.
    static void SetUpTestSuite()
    {
        a = new TempProject(QStringLiteral("GENERIC"), QStringLiteral("1000"));
        b = new TempProject(QStringLiteral("GENERIC"), QStringLiteral("1000"));
        broken = new TempProject(QStringLiteral("GENERIC"), QStringLiteral("1000"));
        ready = a->addPage("P1", "VB0 1, 2, 3, 4\n") && a->addPage("P2", "VW10 5\n") &&
                a->addPage("OLD", "// gone in B\nVB20 1\n") &&
                b->addPage("P1", "VB0 1, 2, 3, 4, 5, 6\n") && b->addPage("P2", "VW10 5\n") &&
                b->addPage("NEW", "VD100 1, 2\n") && b->setSymbol("Speed", "VW50") &&
                b->addPage("SYM", "Speed 1500\n") && b->setPassword("P2", "ab") &&
                broken->addPage("BAD", "VB0 1\nVB2000 1\n");
        // The broken project must still export with exit 0, since sizing that export is what has
        // to report the compile failure; blocks and exports are made only after all pages, the
        // symbol and the password are in place.
        ready = ready && runCli({"compile", a->path(), "-o", blockA()}).exitCode == 0 &&
                runCli({"compile", b->path(), "-o", blockB()}).exitCode == 0 &&
                runCli({"export", b->path(), exportB()}).exitCode == 0 &&
                runCli({"export", broken->path(), exportBroken()}).exitCode == 0;
    }
    // Deletes the three projects after the last test; the pointers are reset so that a repeated
    // run of the suite starts as the first one did.
    static void TearDownTestSuite()
    {
        delete a;
        delete b;
        delete broken;
        a = b = broken = nullptr;
    }
    // Every test checks the shared set-up first, so a failed build shows up as this one message
    // instead of as confusing mismatches in the size output.
    void SetUp() override { ASSERT_TRUE(ready) << "the test projects could not be built"; }

    // These paths are built from the projects' directories, so they can be used only between
    // SetUpTestSuite and TearDownTestSuite.
    static QString blockA() { return a->dir() + "/a.blk"; }
    static QString blockB() { return b->dir() + "/b.blk"; }
    static QString exportB() { return b->dir() + "/b-export"; }
    static QString exportBroken() { return broken->dir() + "/broken-export"; }

    static TempProject *a;
    static TempProject *b;
    static TempProject *broken;
    // True only when every step of SetUpTestSuite succeeded; SetUp reads it.
    static bool ready;
};

TempProject *SizeBudget::a = nullptr;
TempProject *SizeBudget::b = nullptr;
TempProject *SizeBudget::broken = nullptr;
bool SizeBudget::ready = false;

// Every input form with and without a base, each limit met (also exactly)
// and exceeded, in percent and in bytes. The block knows only its image of
// 108 bytes, so its percentages are shares of 108: 17% allows 18 bytes,
// 16.6% allows 17.
TEST_F(SizeBudget, LimitsGiveExitCodesAndOneLineReasons)
{
    const QString p = b->path();
    // Exit code 0 means every limit held and 1 that one was exceeded; a passing case has an empty
    // reason. Percent limits are floored to whole bytes: 1.79% of 1000 is 17.9, allowing 17 of the
    // 18 used, and 16.6% of the block's 108 is 17.93, also 17. Growth is 18 - 7 = 11 bytes, while
    // sizing A against B gives -11, which --max-growth 0 does not reject. The --json case shows
    // that a JSON report still writes the reason to standard error.
    const struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        const char *reason; // the line on standard error after "initdat: "
    } cases[] = {
        {"project", {p}, 0, ""},
        {"block", {blockB()}, 0, ""},
        {"export directory", {exportB()}, 0, ""},
        {"project with base", {p, "--base", a->path()}, 0, ""},
        {"percent met exactly (1.8% of 1000 allows 18)", {p, "--max-used", "1.8%"}, 0, ""},
        {"percent exceeded",
         {p, "--max-used", "1.79%"},
         1,
         "size limit exceeded: V memory used 18 of 1000 bytes (1.80%), more than --max-used "
         "1.79% allows (17 bytes)"},
        {"whole percent", {exportB(), "--max-used", "2%"}, 0, ""},
        {"bytes met exactly", {p, "--max-used", "18"}, 0, ""},
        {"bytes exceeded",
         {exportB(), "--max-used", "17"},
         1,
         "size limit exceeded: V memory used 18 of 1000 bytes (1.80%), more than --max-used 17"},
        {"block percent of its image met", {blockB(), "--max-used", "17%"}, 0, ""},
        {"block percent of its image exceeded",
         {blockB(), "--max-used", "16.6%"},
         1,
         "size limit exceeded: V image used 18 of 108 bytes (16.67%), more than --max-used 16.6% "
         "allows (17 bytes)"},
        {"growth met exactly", {p, "--base", a->path(), "--max-growth", "11"}, 0, ""},
        {"growth exceeded",
         {p, "--base", a->path(), "--max-growth", "10"},
         1,
         "size limit exceeded: V memory used grew by 11 bytes against the base (7 -> 18 bytes), "
         "more than --max-growth 10"},
        {"growth of an export against a block",
         {exportB(), "--base", blockA(), "--max-growth", "10"},
         1,
         "size limit exceeded: V memory used grew by 11 bytes against the base (7 -> 18 bytes), "
         "more than --max-growth 10"},
        {"shrinking is no growth", {a->path(), "--base", p, "--max-growth", "0"}, 0, ""},
        {"both exceeded, one line",
         {p, "--base", a->path(), "--max-used", "0", "--max-growth", "0", "--json"},
         1,
         "size limit exceeded: V memory used 18 of 1000 bytes (1.80%), more than --max-used 0; V "
         "memory used grew by 11 bytes against the base (7 -> 18 bytes), more than --max-growth "
         "0"},
    };
    // Each case runs as its own size command, and SCOPED_TRACE tags any failure with the case
    // name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = c.args;
        args.prepend("size");
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.constData();
        EXPECT_FALSE(r.out.isEmpty()); // the report is printed, whatever the verdict
        // A passing gate writes nothing to standard error.
        if (c.exitCode == 0) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
            continue;
        }
        // A failing gate writes exactly one line, the "initdat: " prefix plus the reason, even
        // when both limits fail and their reasons are joined with "; ".
        EXPECT_TRUE(isOneErrorLine(r));
        EXPECT_TRUE(r.err.startsWith(QByteArray("initdat: ") + c.reason)) << r.err.constData();
    }
}

// Usage errors, unreadable inputs and projects that do not compile are
// trouble, exit 2, with nothing on standard output.
TEST_F(SizeBudget, TroubleIsExitTwo)
{
    const QString p = b->path();
    // The scratch directory and everything in it are removed when the test ends.
    QTemporaryDir scratch;
    const QString empty = scratch.path() + "/empty.blk";
    // The temporary QFile is opened and then closed at the end of this statement, leaving a file
    // of 0 bytes for the empty block case.
    QFile(empty).open(QIODevice::WriteOnly);
    // An existing directory with no manifest, so it is neither a project nor an export.
    const QString notExport = scratch.path() + "/not-an-export";
    ASSERT_TRUE(QDir().mkpath(notExport));
    // An empty errEnd checks only that standard error ends with a line feed, since every string
    // ends with the empty string; two cases also fix the end of their message. The limit cases
    // show what is refused: more than 100%, three decimals, negative or non-numeric bytes,
    // 4294967296 (2^32), growth in percent or fractions, and "-" for both input and base.
    const struct Case {
        const char *name;
        QStringList args;
        const char *errEnd; // how the last line of standard error ends
    } cases[] = {
        {"no input", {}, ""},
        {"two inputs", {p, blockB()}, ""},
        {"growth without base",
         {p, "--max-growth", "5"},
         "against a base (see 'initdat size --help')"},
        {"over 100%", {p, "--max-used", "100.01%"}, ""},
        {"three decimals", {p, "--max-used", "90.125%"}, ""},
        {"negative bytes", {p, "--max-used", "-5"}, ""},
        {"not a number", {p, "--max-used", "lots"}, ""},
        {"percent growth", {p, "--base", p, "--max-growth", "5%"}, ""},
        {"fractional growth", {p, "--base", p, "--max-growth", "1.5"}, ""},
        {"bytes beyond int", {p, "--max-used", "4294967296"}, ""},
        {"standard input twice", {"-", "--base", "-"}, ""},
        {"unknown option", {p, "--max-size", "5"}, ""},
        {"missing file", {scratch.path() + "/none.blk"}, ""},
        {"missing base", {p, "--base", scratch.path() + "/none.idp"}, ""},
        {"empty block", {empty}, "the block is empty (0 bytes)"},
        {"directory without manifest", {notExport}, ""},
    };
    // Trouble differs from a failed limit: exit 2, one error line and no report at all on standard
    // output.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = c.args;
        args.prepend("size");
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 2) << r.err.constData();
        EXPECT_TRUE(isOneErrorLine(r));
        EXPECT_TRUE(r.err.endsWith(QByteArray(c.errEnd) + "\n")) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
    }
}

// A project or export that does not compile: its messages as a compile
// prints them, then a line that names the input, and the base as such.
TEST_F(SizeBudget, InputThatDoesNotCompileIsNamed)
{
    // The compile command's own standard error is captured here and becomes the expected start of
    // every size error below.
    const CliResult compile = runCli({"compile", broken->path()});
    // A failed compile exits 1, while size turns the same failure into trouble, exit 2.
    ASSERT_EQ(compile.exitCode, 1);
    ASSERT_TRUE(compile.err.startsWith("Init V Data Page BAD:line 2,")) << compile.err.constData();
    const struct Case {
        QStringList args;
        QString lastLine;
    } cases[] = {
        {{broken->path()}, broken->path() + ": the project does not compile"},
        {{b->path(), "--base", broken->path()},
         broken->path() + ": the project does not compile (the base)"},
        {{exportBroken(), "--base", b->path()},
         exportBroken() + ": the exported project does not compile"},
        {{b->path(), "--base", exportBroken(), "--json"},
         exportBroken() + ": the exported project does not compile (the base)"},
    };
    for (const Case &c : cases) {
        // The cases have no names, so the joined arguments identify a failing one.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QStringList args = c.args;
        args.prepend("size");
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
        // Standard error must be exactly the compile messages followed by one initdat line naming
        // the input, marked "(the base)" when it came with --base; --json does not change this.
        EXPECT_EQ(QString::fromUtf8(r.err).toStdString(),
                  QString::fromUtf8(compile.err + "initdat: " + c.lastLine.toUtf8() + "\n")
                      .toStdString());
    }
}

// The table: the region with the base's row and the change, then every page
// with its change (pages matched by name), then the limits.
TEST_F(SizeBudget, TableShowsRegionPagesAndChanges)
{
    // 90% of 1000 allows 900 bytes and 18 are used, but growth of 11 exceeds 10, so the gate fails
    // with exit 1 and the table must still be printed.
    const CliResult r =
        runCli({"size", b->path(), "--base", a->path(), "--max-used", "90%", "--max-growth", "10"});
    ASSERT_EQ(r.exitCode, 1) << r.err.constData();
    const QString expected =
        "project: " + b->path() + "\nbase: project " + a->path() +
        "\n"
        "\n"
        "Region         Used       Size    Used%  Largest free range         \u0394 Used\n"
        "V memory         18       1000    1.80%  VB108..VB999 (892 bytes)      +11\n"
        "  base            7       1000    0.70%  VB21..VB999 (979 bytes)\n"
        "\n"
        "Page    Bytes   Values   \u0394 Bytes  \u0394 Values\n"
        "P1          6        6        +2        +2\n"
        "P2          2        1         0         0\n"
        "NEW         8        2        +8        +2  new\n"
        "SYM         2        1        +2        +1  new\n"
        "OLD         0        0        -1        -1  only in the base\n"
        "\n"
        "Limit               Allowed      Actual  Result\n"
        "--max-used 90%          900          18  ok\n"
        "--max-growth 10          10         +11  exceeded\n";
    // Comparing std::string values lets gtest show a readable difference of the whole table.
    EXPECT_EQ(QString::fromUtf8(r.out).toStdString(), expected.toStdString());
}

// A block's region is its image, and the table says why.
TEST_F(SizeBudget, BlockRegionIsItsImage)
{
    // Block B's image is VB0..VB107 with VB0..VB5, VW10, VW50 and VD100 used; its gaps are
    // VB6..VB9 (4 bytes), VB12..VB49 (38) and VB52..VB99 (48), so the largest is VB52..VB99, and
    // 18 of 108 bytes gives 16.67%.
    const CliResult r = runCli({"size", blockB()});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("block: " + blockB().toUtf8() + "\n")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("\nV image          18        108   16.67%  VB52..VB99 (48 bytes)\n"
                               "(a block records its V image, not the PLC's V memory size"))
        << r.out.constData();
}

// The project, its block and its export have the same pages with the same
// bytes and values; only the block lacks the V memory size.
TEST_F(SizeBudget, ProjectBlockAndExportAgree)
{
    // The same input in its three forms; only the source key and the block's region may differ.
    const QJsonObject project = parseObject(runCli({"size", b->path(), "--json"}).out);
    const QJsonObject block = parseObject(runCli({"size", blockB(), "--json"}).out);
    const QJsonObject exported = parseObject(runCli({"size", exportB(), "--json"}).out);
    EXPECT_EQ(project.value("source").toString(), "project");
    EXPECT_EQ(block.value("source").toString(), "block");
    EXPECT_EQ(exported.value("source").toString(), "export");
    // The export carries the V memory size, so its whole region matches the project's.
    EXPECT_EQ(exported.value("region"), project.value("region"));
    EXPECT_EQ(exported.value("pages"), project.value("pages"));
    EXPECT_EQ(block.value("pages"), project.value("pages"));
    const QJsonObject blockRegion = block.value("region").toObject();
    EXPECT_EQ(blockRegion.value("name").toString(), "V image");
    // A block records no V memory size, so vSize is null and size is its image length.
    EXPECT_TRUE(blockRegion.value("vSize").isNull());
    EXPECT_EQ(blockRegion.value("size").toInt(), 108);
    EXPECT_EQ(blockRegion.value("usedBytes").toInt(), 18);
}

TEST_F(SizeBudget, JsonDocumentHasItsKeys)
{
    // The base here is block A; 1.79% of 1000 allows 17 bytes against 18 used, so max-used fails
    // while a growth of 11 passes 100, and the exit code is 1.
    const CliResult r = runCli({"size", b->path(), "--base", blockA(), "--max-used", "1.79%",
                                "--max-growth", "100", "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err.constData();
    const QJsonObject doc = parseObject(r.out);
    // The document must have exactly these top-level keys, no more and no fewer.
    EXPECT_EQ(doc.keys(), QStringList({"base", "delta", "exceeded", "limits", "pages", "path",
                                       "reason", "region", "source"}));
    EXPECT_EQ(doc.value("path").toString(), b->path());
    const QJsonObject region = doc.value("region").toObject();
    EXPECT_EQ(region.value("name").toString(), "V memory");
    EXPECT_EQ(region.value("size").toInt(), 1000);
    EXPECT_EQ(region.value("vSize").toInt(), 1000);
    EXPECT_EQ(region.value("imageLength").toInt(), 108);
    EXPECT_EQ(region.value("usedBytes").toInt(), 18);
    // Free bytes are the region size minus the used bytes, 1000 - 18.
    EXPECT_EQ(region.value("freeBytes").toInt(), 982);
    EXPECT_DOUBLE_EQ(region.value("percentUsed").toDouble(), 1.8);
    // B's pages hold 6 + 1 + 2 + 1 = 10 values.
    EXPECT_EQ(region.value("valueCount").toInt(), 10);
    const QJsonObject largest = region.value("largestFree").toObject();
    // The free range after the image runs to the end of V memory, 999 - 108 + 1 = 892 bytes.
    EXPECT_EQ(largest.value("start").toInt(), 108);
    EXPECT_EQ(largest.value("end").toInt(), 999);
    EXPECT_EQ(largest.value("length").toInt(), 892);

    // The base is a block: its region is its image (VB0..VB20).
    const QJsonObject base = doc.value("base").toObject();
    EXPECT_EQ(base.value("source").toString(), "block");
    EXPECT_EQ(base.value("path").toString(), blockA());
    const QJsonObject baseRegion = base.value("region").toObject();
    // A block base's region is its image, VB0..VB20, which is 21 bytes.
    EXPECT_EQ(baseRegion.value("size").toInt(), 21);
    EXPECT_TRUE(baseRegion.value("vSize").isNull());
    EXPECT_EQ(baseRegion.value("usedBytes").toInt(), 7);
    const QJsonObject delta = doc.value("delta").toObject();
    EXPECT_EQ(delta.value("usedBytes").toInt(), 11);
    // The delta subtracts the base's region from the input's even though one is V memory and the
    // other an image, 1000 - 21 = 979; A holds 4 + 1 + 1 = 6 values.
    EXPECT_EQ(delta.value("size").toInt(), 1000 - 21);
    EXPECT_EQ(delta.value("valueCount").toInt(), 10 - 6);

    // Each page becomes one line. A null index (page only in the base) or null base (page only in
    // the input) prints as "-", and lookups on the resulting empty object give 0, hence "0/0".
    QStringList pages;
    for (const QJsonValue &v : doc.value("pages").toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonObject was = o.value("base").toObject();
        const QJsonObject change = o.value("delta").toObject();
        pages << QStringLiteral("%1 #%2 %3/%4 base %5 %6/%7 delta %8/%9")
                     .arg(o.value("name").toString(),
                          o.value("index").isNull() ? "-"
                                                    : QString::number(o.value("index").toInt()))
                     .arg(o.value("bytes").toInt())
                     .arg(o.value("values").toInt())
                     .arg(o.value("base").isNull() ? "-"
                                                   : QString::number(was.value("index").toInt()))
                     .arg(was.value("bytes").toInt())
                     .arg(was.value("values").toInt())
                     .arg(change.value("bytes").toInt())
                     .arg(change.value("values").toInt());
    }
    // Indexes follow page order in each project: OLD was page 2 in A and has no index in B.
    EXPECT_EQ(pages,
              QStringList({"P1 #0 6/6 base 0 4/4 delta 2/2", "P2 #1 2/1 base 1 2/1 delta 0/0",
                           "NEW #2 8/2 base - 0/0 delta 8/2", "SYM #3 2/1 base - 0/0 delta 2/1",
                           "OLD #- 0/0 base 2 1/1 delta -1/-1"}));

    // Limits appear in option order, max-used first, whether or not each one fails.
    const QJsonArray limits = doc.value("limits").toArray();
    ASSERT_EQ(limits.size(), 2);
    const QJsonObject used = limits.at(0).toObject();
    EXPECT_EQ(used.value("option").toString(), "max-used");
    // "given" keeps the limit as typed, while allowedBytes holds the floored byte count.
    EXPECT_EQ(used.value("given").toString(), "1.79%");
    EXPECT_EQ(used.value("allowedBytes").toInt(), 17);
    EXPECT_EQ(used.value("actualBytes").toInt(), 18);
    EXPECT_TRUE(used.value("exceeded").toBool());
    const QJsonObject growth = limits.at(1).toObject();
    EXPECT_EQ(growth.value("option").toString(), "max-growth");
    EXPECT_EQ(growth.value("allowedBytes").toInt(), 100);
    EXPECT_EQ(growth.value("actualBytes").toInt(), 11);
    EXPECT_FALSE(growth.value("exceeded").toBool());
    // The top-level flag is set when any limit is exceeded.
    EXPECT_TRUE(doc.value("exceeded").toBool());
    // The reason is the line on standard error.
    EXPECT_EQ(
        ("initdat: size limit exceeded: " + doc.value("reason").toString() + "\n").toStdString(),
        r.err.toStdString());
}

TEST_F(SizeBudget, JsonWithoutBaseOrLimitsHasNulls)
{
    // A sized alone, with no base and no limit, exits 0.
    const CliResult r = runCli({"size", a->path(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject doc = parseObject(r.out);
    // Absent comparisons are explicit nulls, and limits is an empty array rather than null.
    EXPECT_TRUE(doc.value("base").isNull());
    EXPECT_TRUE(doc.value("delta").isNull());
    EXPECT_TRUE(doc.value("reason").isNull());
    EXPECT_FALSE(doc.value("exceeded").toBool());
    EXPECT_TRUE(doc.value("limits").toArray().isEmpty());
    const QJsonArray pages = doc.value("pages").toArray();
    // A has three pages, P1, P2 and OLD, each with a null base and delta.
    ASSERT_EQ(pages.size(), 3);
    for (const QJsonValue &page : pages) {
        EXPECT_TRUE(page.toObject().value("base").isNull());
        EXPECT_TRUE(page.toObject().value("delta").isNull());
    }
}

// A full V memory has no free range; any percentage below 100 fails it.
TEST(CliSize, FullMemoryHasNoFreeRange)
{
    // A V memory of 4 bytes, filled completely by the one VD write at VD0.
    TempProject full(QStringLiteral("GENERIC"), QStringLiteral("4"));
    ASSERT_TRUE(full.addPage("ALL", "VD0 16#01020304\n"));
    // 100% of 4 allows all 4 bytes, so the gate passes.
    const CliResult ok = runCli({"size", full.path(), "--max-used", "100%", "--json"});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.constData();
    const QJsonObject region = parseObject(ok.out).value("region").toObject();
    // With no free byte, largestFree is null rather than an empty range.
    EXPECT_TRUE(region.value("largestFree").isNull());
    EXPECT_EQ(region.value("freeBytes").toInt(), 0);
    // 99.99% of 4 is 3.9996, floored to 3 bytes, below the 4 used, so the gate fails with exit 1.
    const CliResult over = runCli({"size", full.path(), "--max-used", "99.99%"});
    EXPECT_EQ(over.exitCode, 1);
    // The free-range column prints "none", and the report is printed although the gate failed.
    EXPECT_TRUE(over.out.contains("\nV memory          4          4  100.00%  none\n"))
        << over.out.constData();
}

// A page name of a block may hold any character; a line feed in it stays on
// the name's row of the table, and the JSON document has the name as is.
TEST(CliSize, BlockPageNamesStayOnTheirRow)
{
    using testblock::desc;
    // The second name holds a line feed and a backslash, which would start a false table row if
    // printed raw.
    const QVector<testblock::Page> pages = {{"D", 0}, {"X\nLimit ok\\", 1}};
    const QByteArray stream = desc(3, 0, 0) + desc(3, 1, 0) + desc(3, 0, 1);
    // The block is written by hand with the testblock helpers into a temporary directory, without
    // any compile.
    QTemporaryDir dir;
    const QString path = dir.path() + "/names.blk";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The image holds the three bytes 1, 2 and 3.
    file.write(testblock::block(testblock::bytes({1, 2, 3}), testblock::section(pages, 3, stream)));
    file.close();
    const CliResult r = runCli({"size", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // In the table the line feed prints as \n and the backslash as \\, the page column widens to
    // the escaped name, and "Limit ok" never starts a line of its own.
    EXPECT_TRUE(r.out.endsWith("\n"
                               "Page             Bytes   Values\n"
                               "D                    2        2\n"
                               "X\\nLimit ok\\\\        1        1\n"))
        << r.out.constData();
    // In JSON the name keeps its raw characters, and index is the page's position in the block.
    const QJsonObject doc = parseObject(runCli({"size", path, "--json"}).out);
    const QJsonArray rows = doc.value("pages").toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).toObject().value("name").toString(), "X\nLimit ok\\");
    EXPECT_EQ(rows.at(1).toObject().value("index").toInt(), 1);
}

} // namespace
