// Store faults during compile and decompile: every store write of a decompile
// and every store read of a compile is made to fail in turn, and after each
// failure the project, the block and the used-address file must be as before.
#include "blockbuilder.h"
#include "compiler/initdatblkcompiler.h"
#include "testproject.h"

#include <errorshowlistwidget.h>
#include <prjobjectproperty.h>
#include <prjproject.h>

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

#ifdef PRJ_FAULT_INJECTION

namespace {

const char readFailureNotice[] = "Project file does not exist or is destroyed and process aborts.";

// Everything the store keeps of one data page.
struct StoredPage {
    QString name;
    QByteArray record;
    QString pwd;
    bool pwdEnable = false;
    bool operator==(const StoredPage &o) const
    {
        return name == o.name && record == o.record && pwd == o.pwd && pwdEnable == o.pwdEnable;
    }
};

std::ostream &operator<<(std::ostream &os, const StoredPage &p)
{
    return os << p.name.toStdString() << " [" << p.record.toHex().left(40).toStdString()
              << (p.record.size() > 20 ? "..." : "") << ", " << p.record.size() << " bytes] pwd '"
              << p.pwd.toStdString() << "' " << (p.pwdEnable ? "on" : "off");
}

// The data pages in project order. Reads with injection switched off.
QVector<StoredPage> snapshot(const QString &projectPath)
{
    prjFailNthStoreRead(0);
    prjFailNthStoreWrite(0);
    QVector<StoredPage> pages;
    for (const QString &name : getPrjObjectChildren(projectPath, PrjInitDataPages)) {
        StoredPage page;
        page.name = name;
        EXPECT_TRUE(getPrjObjectChildContent(projectPath, PrjInitDataPages, name, page.record))
            << name.toStdString();
        PrjObjectProperty property;
        property.getFromPrj(projectPath, PrjInitDataPages, name);
        page.pwd = property.pwd();
        page.pwdEnable = property.pwdEnable();
        pages.append(page);
    }
    return pages;
}

struct PageSpec {
    const char *name;
    const char *text;
    const char *password; // null: no password
};

void addPages(TempProject &project, std::initializer_list<PageSpec> pages)
{
    for (const PageSpec &p : pages) {
        ASSERT_TRUE(project.addPage(QString::fromUtf8(p.name), QString::fromUtf8(p.text)))
            << p.name;
        if (p.password) {
            ASSERT_TRUE(
                project.setPassword(QString::fromUtf8(p.name), QString::fromUtf8(p.password)))
                << p.name;
        }
    }
}

// The user's pages that a decompile is about to replace.
void addUserPages(TempProject &project)
{
    addPages(project, {{"Recipes", "VB0 1, 2, 3\n// two words\nVW10 16#1234, -5\n", "ab"},
                       {"Limits", "VD100 3.5, -1e6\n", nullptr},
                       {"Empty", "", "secret"},
                       {"Texts", "VB200 \"hello\", 'x'\n", nullptr}});
}

// A valid block of four pages (two with passwords, one out of address
// order, one without values) that none of the user's pages is named like.
QByteArray compiledSourceBlock()
{
    TempProject source;
    EXPECT_TRUE(source.isValid());
    addPages(source, {{"DATA1", "VB0 2#1010, 16#7F, 255, -128\nVW4 'AB', 16#BEEF\n", "pw1"},
                      {"DATA2", "VD40 1.5, -INF, 16#DEADBEEF\n", nullptr},
                      {"DATA3", "VB20 \"abc$N\", 'zz'\n// only a comment\n", "longpass"},
                      {"NOVALUES", "// nothing here\n", nullptr}});
    QByteArray block;
    int errors = 0;
    int reserved = 0;
    EXPECT_TRUE(InitDatBlkCompiler::compilePrjInitDatBlock(source.path(), block, nullptr, errors,
                                                           reserved));
    EXPECT_FALSE(block.isEmpty());
    return block;
}

struct SweepResult {
    int firstSuccess = 0; // the n at which the decompile got through, 0 if never
    int failures = 0;
};

// Makes the 1st, 2nd, ... store write fail during the decompile of `block`;
// after every failure the project must be exactly `before`. Stops at the
// first success or after `limit` rounds.
SweepResult sweepDecompileWrites(const QString &projectPath, const QByteArray &block,
                                 const QVector<StoredPage> &before, int limit = 400)
{
    SweepResult result;
    for (int n = 1; n <= limit; ++n) {
        SCOPED_TRACE(testing::Message() << "store write " << n << " fails");
        prjFailNthStoreWrite(n);
        const bool ok = InitDatBlkCompiler::decompilePrjInitDatBlock(projectPath, block);
        const int writes = prjStoreWriteCount();
        prjFailNthStoreWrite(0);
        if (ok) {
            // A success with the fault still ahead means every write got through.
            EXPECT_LT(writes, n) << "the decompile ignored a failed store write";
            result.firstSuccess = n;
            return result;
        }
        ++result.failures;
        EXPECT_EQ(snapshot(projectPath), before);
        if (testing::Test::HasFatalFailure() || writes < n)
            return result; // refused without reaching the fault: it never gets through
    }
    return result;
}

TEST(HardeningDecompileFaults, EveryFailedWriteLeavesTheProjectAsBefore)
{
    const QByteArray block = compiledSourceBlock();
    ASSERT_FALSE(block.isEmpty());

    // What a decompile without faults makes of the block.
    TempProject reference;
    ASSERT_TRUE(reference.isValid());
    ASSERT_TRUE(InitDatBlkCompiler::decompilePrjInitDatBlock(reference.path(), block));
    const QVector<StoredPage> expected = snapshot(reference.path());
    ASSERT_EQ(expected.size(), 4);

    TempProject project;
    ASSERT_TRUE(project.isValid());
    addUserPages(project);
    const QVector<StoredPage> before = snapshot(project.path());
    ASSERT_EQ(before.size(), 4);

    const SweepResult sweep = sweepDecompileWrites(project.path(), block, before);
    // The replacement is one store write of several steps: the call itself,
    // the delete of the old pages, one insert per new page (4) and the stamp
    // update; each of them was made to fail once.
    EXPECT_GE(sweep.failures, 1 + 1 + 4 + 1);
    ASSERT_GT(sweep.firstSuccess, 0) << "the decompile never succeeded";
    EXPECT_EQ(snapshot(project.path()), expected);
}

TEST(HardeningDecompileFaults, EmptyBlockDeletesAllOrNothing)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    addUserPages(project);
    const QVector<StoredPage> before = snapshot(project.path());

    const SweepResult sweep = sweepDecompileWrites(project.path(), QByteArray(), before);
    // The call, the delete and the stamp update.
    EXPECT_GE(sweep.failures, 3);
    ASSERT_GT(sweep.firstSuccess, 0);
    EXPECT_TRUE(snapshot(project.path()).isEmpty());
}

TEST(HardeningDecompileFaults, BlockNamingAPageTwiceNeverChangesTheProject)
{
    using namespace testblock;
    // Two page entries named "TWIN" with one byte value each.
    const QByteArray block = testblock::block(
        bytes({7, 9}), section({{"TWIN", 0}, {"TWIN", 1}}, 2, desc(1, 0, 0) + desc(1, 0, 1)));

    TempProject project;
    ASSERT_TRUE(project.isValid());
    addUserPages(project);
    const QVector<StoredPage> before = snapshot(project.path());

    // Without faults: refused, nothing changed.
    EXPECT_FALSE(InitDatBlkCompiler::decompilePrjInitDatBlock(project.path(), block));
    EXPECT_EQ(snapshot(project.path()), before);

    const SweepResult sweep = sweepDecompileWrites(project.path(), block, before, 60);
    EXPECT_EQ(sweep.firstSuccess, 0);
    EXPECT_GT(sweep.failures, 0);
}

// A read that fails inside the replacement (the list of pages to delete)
// must not leave old and new pages side by side: a failed page list must not
// read as a project without pages, with the new pages added beside the old.
TEST(HardeningDecompileFaults, FailedReadNeverMixesOldAndNewPages)
{
    const QByteArray block = compiledSourceBlock();
    ASSERT_FALSE(block.isEmpty());
    TempProject reference;
    ASSERT_TRUE(InitDatBlkCompiler::decompilePrjInitDatBlock(reference.path(), block));
    const QVector<StoredPage> expected = snapshot(reference.path());

    for (int n = 1; n <= 50; ++n) {
        SCOPED_TRACE(testing::Message() << "store read " << n << " fails");
        TempProject project;
        ASSERT_TRUE(project.isValid());
        addUserPages(project);
        const QVector<StoredPage> before = snapshot(project.path());

        prjFailNthStoreRead(n);
        const bool ok = InitDatBlkCompiler::decompilePrjInitDatBlock(project.path(), block);
        const int reads = prjStoreReadCount();
        prjFailNthStoreRead(0);
        EXPECT_EQ(snapshot(project.path()), ok ? expected : before);
        if (reads < n)
            break; // the fault was never reached
    }
}

// --- Compile with failing reads ----------------------------------------------

class HardeningCompileFaults : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(project.isValid());
        ASSERT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VW300")));
        addPages(project, {{"DATA1", "VB0 1, 2, 3\nSpeed 1500\n", "pw1"},
                           {"DATA2", "VD40 1.5, -INF\n", nullptr},
                           {"DATA3", "VB20 \"abc$N\", 'zz'\n", "longpass"}});
        usedPath = project.dir() + QStringLiteral("/usevinidb.dat");

        // The block of a compile without faults.
        int errors = 0;
        int reserved = 0;
        ASSERT_TRUE(InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), reference, nullptr,
                                                               errors, reserved));
        ASSERT_FALSE(reference.isEmpty());
        writeUsedFile();
    }

    void writeUsedFile()
    {
        QFile file(usedPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(usedBefore), usedBefore.size());
    }

    QByteArray usedFile() const
    {
        QFile file(usedPath);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return file.readAll();
    }

    struct Outcome {
        bool ok = false;
        QStringList messages;
        QByteArray block;
        int errorCount = 0;
        int reads = 0;
    };

    Outcome compileWithReadFault(int n)
    {
        Outcome out;
        out.block = blockBefore;
        ErrorShowListWidget list;
        int reserved = 0;
        prjFailNthStoreRead(n);
        out.ok = InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), out.block, &list,
                                                            out.errorCount, reserved);
        out.reads = prjStoreReadCount();
        prjFailNthStoreRead(0);
        out.messages = list.messages();
        return out;
    }

    TempProject project;
    QString usedPath;
    QByteArray reference;
    const QByteArray usedBefore = QByteArray("known content\x01\x00\x01", 16);
    const QByteArray blockBefore = QByteArray("caller's bytes");
};

bool hasSummary(const QStringList &messages)
{
    for (const QString &m : messages) {
        if (m.startsWith(QLatin1String("Block Size = ")))
            return true;
    }
    return false;
}

// A failed page record read ends the compile with the failure notice alone;
// the block argument and the used-address file stay as they were. The sweep
// reaches the one read of all page records and the read of the time stamp,
// so the notice turns up at least twice.
TEST_F(HardeningCompileFaults, FailedPageReadEndsWithTheNoticeAndTouchesNothing)
{
    int notices = 0;
    int n = 1;
    for (; n <= 200; ++n) {
        SCOPED_TRACE(testing::Message() << "store read " << n << " fails");
        const Outcome out = compileWithReadFault(n);
        if (out.reads < n) {
            // The fault was never reached: an ordinary compile.
            EXPECT_TRUE(out.ok);
            EXPECT_EQ(out.block, reference);
            break;
        }
        if (!out.messages.contains(QLatin1String(readFailureNotice))) {
            // Any other read; how sound that is, is the next test's business.
            if (!out.ok) {
                EXPECT_EQ(out.block, QByteArray()) << "an error end clears the block";
                EXPECT_EQ(usedFile(), usedBefore);
            }
            writeUsedFile();
            continue;
        }
        ++notices;
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(hasSummary(out.messages)) << out.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(out.messages.count(QLatin1String(readFailureNotice)), 1);
        EXPECT_EQ(out.errorCount, 0) << "the read failure is no counted error";
        EXPECT_EQ(out.block, blockBefore);
        EXPECT_EQ(usedFile(), usedBefore);
    }
    EXPECT_LE(n, 200) << "the compile never got through";
    // The page records and the time stamp; other unreadable parts of the
    // project may end the compile the same way.
    EXPECT_GE(notices, 2);
}

// Whatever read fails, the compile must not hand out a block that differs
// from the one the intact project gives: it fails, or it gives that block.
// The reads that could do so: the page list (read as a project without pages
// it would compile to an empty block), the page properties (a protected page
// would lose its password in the block) and the time stamp (the block would
// keep the template's stamp).
TEST_F(HardeningCompileFaults, FailedReadNeverGivesAWrongBlock)
{
    for (int n = 1; n <= 200; ++n) {
        SCOPED_TRACE(testing::Message() << "store read " << n << " fails");
        const Outcome out = compileWithReadFault(n);
        if (out.ok) {
            EXPECT_EQ(hexBytes(out.block).toStdString(), hexBytes(reference).toStdString())
                << out.messages.join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_EQ(usedFile(), usedBefore);
        }
        writeUsedFile();
        if (out.reads < n)
            break;
    }
}

} // namespace

#endif // PRJ_FAULT_INJECTION
