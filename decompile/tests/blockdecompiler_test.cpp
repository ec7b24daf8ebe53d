// The block decompiler against a real project store: the pages it rebuilds,
// and every refused block leaving the project exactly as it was.
#include "compiler/initdatblkcompiler.h"

#include "block/blockreader.h"
#include "blockbuilder.h"
#include "testproject.h"

#include <prjconvert.h>
#include <prjobjectproperty.h>
#include <prjproject.h>

#include <gtest/gtest.h>

#include <ostream>

using testblock::bytes;
using testblock::desc;
using testblock::gap;
using testblock::Page;

// Lets gtest print QString values in failure messages as quoted UTF-8 text instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Everything the decompiler may change: pages in order, texts, passwords.
struct StoredPage {
    QString name;
    QString text;
    bool pwdEnable = false;
    QString pwd;
    bool operator==(const StoredPage &o) const
    {
        return name == o.name && text == o.text && pwdEnable == o.pwdEnable &&
               (!pwdEnable || pwd == o.pwd);
    }
};

std::ostream &operator<<(std::ostream &os, const StoredPage &p)
{
    return os << "{" << p.name.toStdString() << ", \"" << p.text.toStdString() << "\", "
              << (p.pwdEnable ? "pwd " + p.pwd.toStdString() : std::string("no pwd")) << "}";
}

// Reads the pages in the project's own order, so a comparison also catches reordering, not just
// changed texts or passwords.
QVector<StoredPage> snapshot(const TempProject &project)
{
    QVector<StoredPage> pages;
    for (const QString &name : project.pages()) {
        PrjObjectProperty property;
        property.getFromPrj(project.path(), PrjInitDataPages, name);
        pages.append({name, project.pageText(name), property.pwdEnable(), property.pwd()});
    }
    return pages;
}

bool decompile(const TempProject &project, const QByteArray &block)
{
    return InitDatBlkCompiler::decompilePrjInitDatBlock(project.path(), block);
}

QByteArray encodedPassword(const char *four)
{
    return encodePwdLen4(QByteArray(four, 4));
}

// A project with pages the user would not want to lose.
class DecompileTest : public testing::Test
{
protected:
    // Sets up two user pages, VALVES with a password, and snapshots them into `before`, so every
    // refused block can be checked against it.
    void SetUp() override
    {
        ASSERT_TRUE(project.isValid());
        ASSERT_TRUE(project.addPage(QStringLiteral("MOTOR"), QStringLiteral("VB0 1 // speed")));
        ASSERT_TRUE(project.addPage(QStringLiteral("VALVES"), QStringLiteral("VW2 16#12")));
        ASSERT_TRUE(project.setPassword(QStringLiteral("VALVES"), QStringLiteral("SECR")));
        before = snapshot(project);
        ASSERT_EQ(before.size(), 2);
    }

    void expectUnchanged() { EXPECT_EQ(snapshot(project), before); }

    TempProject project;
    QVector<StoredPage> before;
};

// A sound block of two pages, used where a valid block is damaged.
QByteArray twoPageBlock()
{
    // DATA1 is page 0 with flag 0, and DATA2 is page 1 with flag 2 and a password. The value count
    // of 4 passed to section matches the four descriptors in the stream.
    const QVector<Page> pages = {{"DATA1", 0, 0}, {"DATA2", 1, 2, encodedPassword("AB  ")}};
    const QByteArray image = bytes({0, 0, 0x12, 0x34, 0x05, 'h', 'i', 0, 0x3F, 0xC0, 0, 0});
    // gap(2) and gap(1) leave image bytes without a descriptor. Every byte left uncovered is zero,
    // so the expected pages hold no _PLC_DATA0.
    const QByteArray stream =
        gap(2) + desc(10, 0, 0) + desc(3, 1, 0) + desc(29, 0, 1, 2) + gap(1) + desc(23, 0, 1);
    return testblock::block(image, testblock::section(pages, 4, stream));
}

// A block page may be named _PLC_DATA0 only while every non-zero byte is covered. With an
// uncovered byte, two pages would share that name, and the invalid cases show such a block
// refused.
TEST_F(DecompileTest, ValidBlocksRebuildPages)
{
    struct Case {
        const char *name;
        QByteArray block;
        QVector<StoredPage> pages;
    };
    // In the fallback case, byte 1 (0xFF) is printed as a signed byte, -1. Byte 2 is zero and
    // skipped, and byte 3 gives 5. Unlike page texts, each fallback line keeps its trailing line
    // feed.
    const Case cases[] = {
        {"two pages with passwords, continuation and gaps",
         twoPageBlock(),
         {{"DATA1", "VW2    16#1234, 5", false, ""},
          {"DATA2", "VB5    'hi'\nVD8    1.500000", true, "AB  "}}},
        {"page without values keeps its place",
         testblock::block(bytes({7}),
                          testblock::section({{"EMPTY", 0}, {"FULL", 1}}, 1, desc(3, 0, 1))),
         {{"EMPTY", "", false, ""}, {"FULL", "VB0    7", false, ""}}},
        {"pages come in page-table order, not address order",
         testblock::block(bytes({1, 2}), testblock::section({{"B", 0}, {"A", 1}}, 2,
                                                            desc(3, 0, 1) + desc(3, 0, 0))),
         {{"B", "VB1    2", false, ""}, {"A", "VB0    1", false, ""}}},
        {"password flags 1 and 2 both enable the password",
         testblock::block(QByteArray(), testblock::section({{"P1", 0, 1, encodedPassword("ABCD")},
                                                            {"P2", 1, 2, encodedPassword("WXYZ")}},
                                                           0, QByteArray())),
         {{"P1", "", true, "ABCD"}, {"P2", "", true, "WXYZ"}}},
        {"legacy block without page section",
         testblock::legacyBlock(bytes({0x00, 0x7F})),
         {{"USER0", "VB0    16#00\nVB1    16#7F", false, ""}}},
        {"uncovered bytes go to _PLC_DATA0",
         testblock::block(bytes({1, 0xFF, 0, 0x05}),
                          testblock::section({{"DATA1", 0}}, 1, desc(3, 0, 0))),
         {{"DATA1", "VB0    1", false, ""}, {"_PLC_DATA0", "VB1     -1\nVB3     5\n", false, ""}}},
        {"a page named _PLC_DATA0 is fine when nothing is uncovered",
         testblock::block(bytes({1}), testblock::section({{"_PLC_DATA0", 0}}, 1, desc(3, 0, 0))),
         {{"_PLC_DATA0", "VB0    1", false, ""}}},
        {"no pages at all",
         testblock::block(QByteArray(), testblock::section({}, 0, QByteArray())),
         {}},
        {"non-ASCII page name and string",
         testblock::block(
             QByteArray("\x02\xC3\xA4", 3),
             testblock::section({{QByteArray("M\xC3\xBCHLE"), 0}}, 1, desc(28, 0, 0, 2))),
         {{QString::fromUtf8("M\xC3\xBCHLE"), QString::fromUtf8("VB0    \"\xC3\xA4\""), false,
           ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keepFuzzSeed("block", QStringLiteral("valid-%1").arg(QLatin1String(c.name)), c.block);
        ASSERT_TRUE(blockreader::firstFault(c.block).isEmpty())
            << blockreader::firstFault(c.block).toStdString();
        ASSERT_TRUE(decompile(project, c.block));
        EXPECT_EQ(snapshot(project), c.pages);
    }
}

TEST_F(DecompileTest, InvalidBlocksLeaveProjectUnchanged)
{
    // A zero byte is appended and the length field at byte 8 is set to the new size plus one.
    // Measured against the original block, the field runs two ahead while the block grew by one;
    // oneLess mirrors this.
    QByteArray oneMore = twoPageBlock();
    oneMore.append('\0');
    testblock::putBigEndian32(oneMore, 8, quint32(oneMore.size()) + 1);
    QByteArray oneLess = twoPageBlock();
    oneLess.chop(1);
    testblock::putBigEndian32(oneLess, 8, quint32(oneLess.size()) - 1);
    QByteArray lengthFieldOneMore = twoPageBlock();
    testblock::putBigEndian32(lengthFieldOneMore, 8, quint32(lengthFieldOneMore.size()) + 1);
    QByteArray lengthFieldOneLess = twoPageBlock();
    testblock::putBigEndian32(lengthFieldOneLess, 8, quint32(lengthFieldOneLess.size()) - 1);
    QByteArray imageTooLong = twoPageBlock();
    // Sets the image length field at byte 32 to 13 while the image holds 12 bytes.
    testblock::putBigEndian32(imageTooLong, 32, 13);

    const QVector<Page> onePage = {{"DATA1", 0}};
    struct Case {
        const char *name;
        QByteArray block;
    };
    // In the _PLC_DATA0 case, byte 1 (9) is uncovered, so a second page of that name would be
    // needed. In the unlisted-page case, the descriptor names page 4 while the table lists only
    // page 0.
    const Case cases[] = {
        {"35 bytes", twoPageBlock().left(35)},
        {"block length field one more than the size", lengthFieldOneMore},
        {"block length field one less than the size", lengthFieldOneLess},
        {"a byte more, length field counting two more", oneMore},
        {"a byte less, length field counting two less", oneLess},
        {"image length disagreeing with the others", imageTooLong},
        {"invalid tag",
         testblock::block(bytes({1}), testblock::section(onePage, 1, desc(6, 0, 0)))},
        {"tag 30 with string length 4",
         testblock::block(bytes({'A', 'B'}), testblock::section(onePage, 1, desc(30, 0, 0, 4)))},
        {"value past the image",
         testblock::block(bytes({1}), testblock::section(onePage, 1, desc(20, 0, 0)))},
        {"value count beyond the stream",
         testblock::block(bytes({1}), testblock::section(onePage, 2, desc(3, 0, 0)))},
        {"page named twice",
         testblock::block(bytes({1}), testblock::section({{"X", 0}, {"X", 1}}, 1, desc(3, 0, 0)))},
        {"page index twice",
         testblock::block(bytes({1}), testblock::section({{"X", 0}, {"Y", 0}}, 1, desc(3, 0, 0)))},
        {"_PLC_DATA0 page in the block and an uncovered byte",
         testblock::block(bytes({1, 9}),
                          testblock::section({{"_PLC_DATA0", 0}}, 1, desc(3, 0, 0)))},
        {"value on a page the table does not list",
         testblock::block(bytes({1}), testblock::section(onePage, 1, desc(3, 0, 4)))},
        {"page section that is not a zlib stream",
         testblock::blockWithStream(bytes({1}), bytes({1, 2, 3, 4, 5}), 5)},
        {"empty compressed stream", testblock::blockWithStream(bytes({1}), QByteArray(), 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keepFuzzSeed("block", QStringLiteral("invalid-%1").arg(QLatin1String(c.name)), c.block);
        // Refusal alone is not enough: the project must still match the snapshot SetUp took.
        EXPECT_FALSE(decompile(project, c.block));
        expectUnchanged();
    }
}

TEST_F(DecompileTest, EveryTruncationIsRefused)
{
    const QByteArray full = twoPageBlock();
    // Length 0 is the empty block, which has a meaning of its own.
    for (int length = 1; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const QByteArray cut = full.left(length);
        EXPECT_FALSE(blockreader::firstFault(cut).isEmpty());
        // ASSERT stops at the first accepted prefix instead of reporting many more from the same
        // cause.
        ASSERT_FALSE(decompile(project, cut));
    }
    expectUnchanged();
}

TEST_F(DecompileTest, TruncatedSectionInsideSoundLengthsIsRefused)
{
    // The lengths agree, but the page section itself stops early at every
    // point: inside the page table, the value count and the descriptors.
    const QVector<Page> pages = {{"DATA1", 0}, {"DATA2", 1, 2, encodedPassword("AB  ")}};
    const QByteArray raw = testblock::section(pages, 2, desc(3, 0, 0) + desc(29, 0, 1, 2));
    const QByteArray image = bytes({1, 'h', 'i'});
    // Starts at 0 because the block still carries an image, so an empty section is not the empty
    // block.
    for (int length = 0; length < raw.size(); ++length) {
        SCOPED_TRACE(length);
        ASSERT_FALSE(decompile(project, testblock::block(image, raw.left(length))));
    }
    expectUnchanged();
    ASSERT_TRUE(decompile(project, testblock::block(image, raw)));
}

TEST_F(DecompileTest, DecompressionBombIsRefused)
{
    // 16 MiB of gap bytes compress to a few kilobytes.
    const QByteArray huge = testblock::section({{"X", 0}}, 0, QByteArray(16 << 20, '\0'));
    const QByteArray bomb = testblock::block(QByteArray(), huge);
    // The block stays under 64 KiB, so its refusal can only come from the inflated size, which the
    // fault text names.
    ASSERT_LT(bomb.size(), 64 * 1024);
    EXPECT_TRUE(blockreader::firstFault(bomb).contains(QStringLiteral("inflates beyond")));
    EXPECT_FALSE(decompile(project, bomb));
    expectUnchanged();
}

TEST_F(DecompileTest, EmptyBlockDeletesAllPages)
{
    // An empty block describes a project without data pages, so success leaves none.
    ASSERT_TRUE(decompile(project, QByteArray()));
    EXPECT_TRUE(project.pages().isEmpty());
}

TEST(Decompile, MissingProjectIsRefused)
{
    TempProject project;
    // The path lies in the project's directory and names no file. Both a sound block and the empty
    // block, which would otherwise delete pages, must fail.
    const QString missing = project.dir() + QStringLiteral("/none.idp");
    EXPECT_FALSE(InitDatBlkCompiler::decompilePrjInitDatBlock(missing, twoPageBlock()));
    EXPECT_FALSE(InitDatBlkCompiler::decompilePrjInitDatBlock(missing, QByteArray()));
}

#ifdef PRJ_FAULT_INJECTION
// Make the first, second, ... store write fail until the replacement gets
// through: after each failure the project must be exactly as before.
TEST_F(DecompileTest, FailingStoreWriteRollsBack)
{
    // The descriptor covers only byte 0, so byte 1 (0xFF) goes to _PLC_DATA0 and the replacement
    // writes three pages, one with a password. The empty block instead deletes both user pages.
    const QByteArray blockWithFallback = testblock::block(
        bytes({1, 0xFF}),
        testblock::section({{"A", 0}, {"B", 1, 2, encodedPassword("ABCD")}}, 1, desc(3, 0, 0)));
    for (const QByteArray &block : {blockWithFallback, QByteArray()}) {
        SCOPED_TRACE(block.isEmpty() ? "empty block" : "block with fallback page");
        bool done = false;
        int n = 1;
        // Each attempt fails only the nth store write and resets with 0 afterwards, so the
        // snapshot and later store calls run normally.
        for (; n < 200 && !done; ++n) {
            SCOPED_TRACE(n);
            prjFailNthStoreWrite(n);
            done = decompile(project, block);
            prjFailNthStoreWrite(0);
            if (!done) {
                ASSERT_EQ(snapshot(project), before);
            }
        }
        ASSERT_TRUE(done);
        // n is raised once more after the successful attempt. Success on the first attempt leaves
        // n at 2 and fails this check.
        EXPECT_GT(n, 2) << "no write ever failed: the injection did not reach the store";
        const QStringList expected = block.isEmpty()
                                         ? QStringList()
                                         : QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                       QStringLiteral("_PLC_DATA0")};
        EXPECT_EQ(project.pages(), expected);
        // Put the user's pages back for the next block.
        for (const QString &name : project.pages())
            ASSERT_TRUE(deletePrjObjectChild(project.path(), PrjInitDataPages, name));
        // Re-adds the pages in their old order, with passwords, so the next block starts from
        // `before`.
        for (const StoredPage &p : before) {
            ASSERT_TRUE(project.addPage(p.name, p.text));
            if (p.pwdEnable) {
                ASSERT_TRUE(project.setPassword(p.name, p.pwd));
            }
        }
        ASSERT_EQ(snapshot(project), before);
    }
}
#endif

} // namespace
