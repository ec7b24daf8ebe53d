// Whole-set store calls: every page with its content and properties in one
// query, and replacing every page in one all-or-nothing write.
#include "testproject.h"

#include <prjobjectchildren.h>
#include <prjproject.h>
#include <prjsymboloperator.h>
#include <prjtransaction.h>

#include <gtest/gtest.h>

namespace {

// Everything the store keeps of the data pages, read page by page through
// the single-page calls, plus the symbols: one comparable text.
QString snapshot(const QString &path)
{
    // Walks the pages in the order getPrjObjectChildren lists them and adds one line per page,
    // then one line per symbol, so two states compare as one string.
    QString out;
    for (const QString &page : getPrjObjectChildren(path, PrjInitDataPages)) {
        QByteArray bytes;
        // An unreadable page still gives a line, marked "<unreadable>", so a lost content shows up
        // as a difference instead of looking like an empty page.
        if (!getPrjObjectChildContent(path, PrjInitDataPages, page, bytes))
            bytes = "<unreadable>";
        PrjObjectProperty property;
        property.getFromPrj(path, PrjInitDataPages, page);
        // Content is written as hex so every byte value, zero included, compares exactly; the bool
        // from pwdEnable goes through its own arg() and prints as 1 or 0.
        out += QStringLiteral("page %1 [%2] pwd=%3 on=%4\n")
                   .arg(page, QString::fromLatin1(bytes.toHex()), property.pwd())
                   .arg(property.pwdEnable());
    }
    // The symbol lines show whether a page call touched the symbol table; after every page replace
    // below, "symbol Speed=VW10" must still be there.
    for (const PrjSymbolEntry &symbol : getPrjGlobalSymbols(path))
        out += QStringLiteral("symbol %1=%2\n").arg(symbol.name, symbol.text);
    return out;
}

// The same text from the one-query read.
QString bulkSnapshot(const QString &path)
{
    QVector<PrjObjectChild> children;
    // This is EXPECT and not ASSERT because gtest's ASSERT macros need a function returning void,
    // and this one returns a QString.
    EXPECT_TRUE(getPrjObjectChildrenContent(path, PrjInitDataPages, children))
        << prjLastError().toStdString();
    QString out;
    for (PrjObjectChild &child : children) {
        out +=
            QStringLiteral("page %1 [%2] pwd=%3 on=%4\n")
                .arg(child.name, QString::fromLatin1(child.content.toHex()), child.property.pwd())
                .arg(child.property.pwdEnable());
    }
    // The symbol lines match those of snapshot, so the two texts can differ only in their page
    // lines.
    for (const PrjSymbolEntry &symbol : getPrjGlobalSymbols(path))
        out += QStringLiteral("symbol %1=%2\n").arg(symbol.name, symbol.text);
    return out;
}

// A null pwd gives a page with protection off; any other pwd turns it on, even an empty one:
// child("Ümlaut", "u", "") reads back as pwd= on=1.
PrjObjectChild child(const char *name, const QByteArray &content, const char *pwd = nullptr)
{
    PrjObjectChild c;
    c.name = QString::fromUtf8(name);
    c.content = content;
    c.property.setPwdEnable(pwd != nullptr);
    if (pwd)
        c.property.setPwd(QString::fromUtf8(pwd));
    return c;
}

QByteArray allBytes()
{
    QByteArray bytes;
    // Each of the 256 byte values appears once, so the hex comparison covers zero bytes and bytes
    // that are not valid UTF-8.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// A project whose pages were inserted, written, protected and deleted in an
// order that makes project order differ from name and insertion order.
struct UserProject {
    TempProject project;
    UserProject()
    {
        const QString path = project.path();
        // The page "Gone" is added here only to be deleted below, which leaves a gap in the order
        // the pages were inserted.
        project.addPage(QStringLiteral("Zeta"), QStringLiteral("VB0 1"));
        project.addPage(QStringLiteral("Gone"), QStringLiteral("VB1 1"));
        project.addPage(QStringLiteral("Ümlaut \"q\""), QStringLiteral("VW2 16#FFFF"));
        insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("Never written"));
        project.setPassword(QStringLiteral("Zeta"), QStringLiteral("pw"));
        // This page gets a password with protection off, so pwd and on are checked separately.
        project.setPassword(QStringLiteral("Ümlaut \"q\""), QStringLiteral("off"), false);
        deletePrjObjectChild(path, PrjInitDataPages, QStringLiteral("Gone"));
        project.addPage(QStringLiteral("alpha"), QString());
        project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VW10"));
    }
};

TEST(ServicesBulkRead, GivesWhatThePageByPageCallsGive)
{
    UserProject user;
    ASSERT_TRUE(user.project.isValid());
    const QString path = user.project.path();
    const QString expected = snapshot(path);
    // Four pages remain: Zeta, Ümlaut "q", Never written and alpha; Gone was deleted.
    ASSERT_EQ(expected.count(QStringLiteral("page ")), 4) << expected.toStdString();
    EXPECT_EQ(bulkSnapshot(path), expected);

    // The bulk read must still match after a page's content changes to every byte value.
    ASSERT_TRUE(savePrjObjectChildContent(path, PrjInitDataPages, "alpha", allBytes()));
    EXPECT_EQ(bulkSnapshot(path), snapshot(path));

    TempProject empty;
    // The vector starts with three elements, so the test shows that the call clears its output and
    // does not append to it.
    QVector<PrjObjectChild> children(3);
    EXPECT_TRUE(getPrjObjectChildrenContent(empty.path(), PrjInitDataPages, children));
    EXPECT_TRUE(children.isEmpty());
}

TEST(ServicesBulkRead, PathThatIsNoProjectGivesNothingAndSaysWhy)
{
    QTemporaryDir dir;
    // The call failing must also empty a vector that was not empty before it.
    QVector<PrjObjectChild> children(2);
    EXPECT_FALSE(getPrjObjectChildrenContent(dir.path() + QStringLiteral("/missing.idp"),
                                             PrjInitDataPages, children));
    EXPECT_TRUE(children.isEmpty());
    EXPECT_FALSE(prjLastError().isEmpty());
}

TEST(ServicesBulkReplace, ReplacesEveryPageInOrderWithContentAndProperties)
{
    UserProject user;
    ASSERT_TRUE(user.project.isValid());
    const QString path = user.project.path();
    const QByteArray stampBefore = getInitDataBlkDateTimeStamp(path);

    // Zeta already exists with password "pw"; after the replace it reads back unprotected, so a
    // replaced page takes its properties only from the new list.
    const QVector<PrjObjectChild> pages = {child("DATA2", "two", "ab"), child("Zeta", allBytes()),
                                           child("Empty", QByteArray()), child("Ümlaut", "u", "")};
    ASSERT_TRUE(replacePrjObjectChildren(path, PrjInitDataPages, pages))
        << prjLastError().toStdString();
    EXPECT_TRUE(prjLastError().isEmpty());
    // "74776f" is the hex of "two"; the pages keep the order of the list, not name order.
    const QString expected = QStringLiteral("page DATA2 [74776f] pwd=ab on=1\n"
                                            "page Zeta [%1] pwd= on=0\n"
                                            "page Empty [] pwd= on=0\n"
                                            "page Ümlaut [75] pwd= on=1\n"
                                            "symbol Speed=VW10\n")
                                 .arg(QString::fromLatin1(allBytes().toHex()));
    EXPECT_EQ(snapshot(path), expected);
    EXPECT_NE(getInitDataBlkDateTimeStamp(path), stampBefore);

    // A page inserted afterwards goes to the end.
    ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("Later")));
    EXPECT_EQ(getPrjObjectChildren(path, PrjInitDataPages).last(), QStringLiteral("Later"));

    // No pages at all deletes every page.
    ASSERT_TRUE(replacePrjObjectChildren(path, PrjInitDataPages, {}));
    // Only the symbol line remains.
    EXPECT_EQ(snapshot(path), QStringLiteral("symbol Speed=VW10\n"));
}

TEST(ServicesBulkReplace, RefusedPageListChangesNothingAndSaysWhy)
{
    const struct {
        const char *what;
        QVector<PrjObjectChild> pages;
        const char *error;
    } cases[] = {
        {"name twice",
         {child("A", "1"), child("B", "2"), child("A", "3")},
         "a page named \"A\" already exists"},
        {"empty name", {child("A", "1"), child("", "2")}, "a page needs a name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh project, so the expected text and stamp are those of an untouched
        // project.
        UserProject user;
        const QString path = user.project.path();
        const QString before = snapshot(path);
        const QByteArray stamp = getInitDataBlkDateTimeStamp(path);
        EXPECT_FALSE(replacePrjObjectChildren(path, PrjInitDataPages, c.pages));
        EXPECT_EQ(prjLastError(), QString::fromUtf8(c.error));
        EXPECT_EQ(snapshot(path), before);
        // The stamp is unchanged as well, so a refused list writes nothing at all.
        EXPECT_EQ(getInitDataBlkDateTimeStamp(path), stamp);
    }
}

TEST(ServicesBulkReplace, RefusalInsideATransactionFailsItsCommit)
{
    UserProject user;
    const QString path = user.project.path();
    const QString before = snapshot(path);
    {
        PrjStoreTransaction transaction(path);
        ASSERT_TRUE(transaction.isActive());
        ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("Extra")));
        // The refused replace leaves the transaction failed; the commit then fails and also undoes
        // the insert of "Extra" made before it.
        EXPECT_FALSE(
            replacePrjObjectChildren(path, PrjInitDataPages, {child("X", ""), child("X", "")}));
        EXPECT_FALSE(transaction.commit());
    }
    EXPECT_EQ(snapshot(path), before);
}

#ifdef PRJ_FAULT_INJECTION
// The replacement is one write of several steps (the call, the delete, one
// insert per page, the stamp update); failing any of them leaves the project
// exactly as it was, and the first n that is no step lets it through.
TEST(ServicesBulkReplaceFaults, EveryFailedStepLeavesTheProjectAsItWas)
{
    const QVector<PrjObjectChild> pages = {child("P1", "1", "pw"), child("P2", "22"),
                                           child("P3", "333")};
    QString expected;
    {
        // A successful replace on an identical project gives the text that each passing run must
        // match.
        UserProject reference;
        ASSERT_TRUE(replacePrjObjectChildren(reference.project.path(), PrjInitDataPages, pages));
        expected = snapshot(reference.project.path());
    }
    // With three pages this gives 1 + 1 + 3 + 1 = 6 steps; the loop runs to 7, where no step
    // fails.
    const int steps = 1 + 1 + pages.size() + 1;
    for (int n = 1; n <= steps + 1; ++n) {
        SCOPED_TRACE(n);
        UserProject user;
        const QString path = user.project.path();
        const QString before = snapshot(path);
        // The error and the write count are read before the injection is switched off, so the
        // snapshot reads and the next project's setup run without it.
        prjFailNthStoreWrite(n);
        const bool ok = replacePrjObjectChildren(path, PrjInitDataPages, pages);
        const QString why = prjLastError();
        const int writes = prjStoreWriteCount();
        prjFailNthStoreWrite(0);
        EXPECT_EQ(ok, n > steps);
        if (ok)
            EXPECT_EQ(writes, steps);
        else
            EXPECT_GE(writes, n) << "failed before the chosen step";
        // The error text names the injection only when a step was made to fail.
        EXPECT_EQ(why.contains(QLatin1String("injected")), n <= steps) << why.toStdString();
        EXPECT_EQ(snapshot(path), ok ? expected : before);
    }
}
#endif

} // namespace
