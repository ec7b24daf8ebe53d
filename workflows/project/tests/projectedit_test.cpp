// Single edits through the library: each gives the whole reason a host shows,
// the store's own where it has one, and a refused edit changes nothing.
#include "rawsqlite.h"
#include "testproject.h"

#include "workflows/project/projectedit.h"

#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

#include <gtest/gtest.h>

#include <functional>

using namespace initdat;

namespace {

// The store's own wording for a locked project, compared after the project path and ": ".
const char busyReason[] = "project is busy (locked by another process)";

// Lists the global symbols through the library and fails the test with the reason when they cannot
// be listed; only the names are kept so results compare as a QStringList.
QStringList symbolNames(const QString &projectPath)
{
    QList<PrjSymbolEntry> symbols;
    QString reason;
    EXPECT_TRUE(listSymbols(projectPath, &symbols, &reason)) << reason.toStdString();
    QStringList names;
    for (const PrjSymbolEntry &symbol : symbols)
        names.append(symbol.name);
    return names;
}

} // namespace

// Every refusal names the project and what is wrong, in one line.
TEST(ProjectEdit, RefusalsGiveTheWholeReason)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    const QString p = project.path();
    // A path in the project's own temporary directory where no file was ever created.
    const QString missing = project.dir() + QStringLiteral("/missing.idp");
    QString text;
    // Each case pairs a label for SCOPED_TRACE, an edit that writes its reason through the
    // pointer, and the exact reason expected; the lambdas capture p, missing and text by
    // reference.
    const struct {
        const char *what;
        std::function<bool(QString *)> edit;
        QString reason;
    } cases[] = {
        {"missing project", [&](QString *r) { return checkProject(missing, r); },
         missing + QStringLiteral(": no such project file")},
        {"missing page", [&](QString *r) { return checkPage(p, QStringLiteral("B"), r); },
         p + QStringLiteral(": no page named 'B'")},
        {"read missing page",
         [&](QString *r) { return readPage(p, QStringLiteral("B"), &text, r); },
         p + QStringLiteral(": page 'B' cannot be read: there is no page named \"B\"")},
        {"symbol without text",
         [&](QString *r) { return setSymbol(p, QStringLiteral("S"), QString(), QString(), r); },
         p + QStringLiteral(": cannot set symbol 'S': a symbol needs a name and a text")},
        {"symbol of address form",
         [&](QString *r) {
             // "VW4" has the form of a V address, so setSymbol refuses it even though the text "1"
             // is given.
             return setSymbol(p, QStringLiteral("VW4"), QStringLiteral("1"), QString(), r);
         },
         p + QStringLiteral(": cannot set symbol 'VW4': \"VW4\" has the form of a V address and "
                            "cannot be a symbol name")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        EXPECT_FALSE(c.edit(&reason));
        // Comparing as std::string lets gtest print both reasons in full on a mismatch.
        EXPECT_EQ(reason.toStdString(), c.reason.toStdString());
    }
    // After every refusal the project still holds only page A and no symbols, so no refused edit
    // left a trace.
    EXPECT_EQ(project.pages(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(symbolNames(p).isEmpty());
}

// A compile takes 128 pages: the 129th is refused and the project keeps 128.
TEST(ProjectEdit, AddPageStopsAtTheLargestPageCount)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    QString reason;
    // Pages P0 to P127 with empty text fill the project to 128; the ASSERT stops at the first add
    // that fails and prints its reason.
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(addPage(project.path(), QStringLiteral("P%1").arg(i), QString(), &reason))
            << reason.toStdString();
    // checkRoomForPage already refuses; its reason is overwritten by the addPage below, whose
    // reason is the one compared.
    EXPECT_FALSE(checkRoomForPage(project.path(), &reason));
    EXPECT_FALSE(
        addPage(project.path(), QStringLiteral("EXTRA"), QStringLiteral("VB0 1"), &reason));
    EXPECT_EQ(reason, project.path() + QStringLiteral(": the project already has 128 pages, the "
                                                      "most that a compile takes"));
    QStringList pages;
    // 128 names without EXTRA show that the refused add wrote nothing.
    ASSERT_TRUE(listPages(project.path(), &pages, &reason));
    EXPECT_EQ(pages.size(), 128);
    EXPECT_FALSE(pages.contains(QStringLiteral("EXTRA")));
}

// A project that another connection holds gives the store's reason, and the
// edit that could not start leaves nothing behind.
TEST(ProjectEdit, BusyProjectGivesTheStoresReason)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    // RawSqlite opens the project file directly, outside the library, as another process would.
    RawSqlite raw;
    ASSERT_TRUE(raw.isValid());
    ASSERT_TRUE(raw.open(project.path()));
    // This connection holds the project's lock until the ROLLBACK below, so every library call in
    // between meets a busy store.
    ASSERT_TRUE(raw.exec("BEGIN EXCLUSIVE"));
    // A short busy timeout keeps each failing call brief; it is set back to 5000 once the lock is
    // gone, so later tests wait as usual.
    prjSetBusyTimeout(100);
    // The path, ": " and the store's wording: the form projectMessage gives a reason that does not
    // name the project.
    const QString busy = project.path() + QStringLiteral(": ") + QLatin1String(busyReason);
    QString reason;
    QStringList pages;
    EXPECT_FALSE(listPages(project.path(), &pages, &reason));
    EXPECT_EQ(reason, busy);
    EXPECT_FALSE(addPage(project.path(), QStringLiteral("B"), QStringLiteral("VB1 2"), &reason));
    EXPECT_EQ(reason, busy);
    EXPECT_FALSE(
        setPagePassword(project.path(), QStringLiteral("A"), QStringLiteral("AB"), &reason));
    EXPECT_EQ(reason, busy);
    EXPECT_FALSE(setSymbols(project.path(),
                            {{QStringLiteral("S"), QStringLiteral("1"), QString(), 2}},
                            QStringLiteral("s.csv"), &reason));
    EXPECT_EQ(reason, busy);
    // Releasing the lock lets the checks below read the project.
    raw.exec("ROLLBACK");
    raw.close();
    prjSetBusyTimeout(5000);
    EXPECT_EQ(project.pages(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(symbolNames(project.path()).isEmpty());
}

// A password set through the library is stored and enabled; a null password
// turns it off and keeps the stored one.
TEST(ProjectEdit, PagePasswordOnAndOff)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    QString reason;
    ASSERT_TRUE(
        setPagePassword(project.path(), QStringLiteral("A"), QStringLiteral("ab1"), &reason))
        << reason.toStdString();
    PrjObjectProperty property;
    // getFromPrj reads the page's property record from the store itself, apart from the edit call
    // under test.
    property.getFromPrj(project.path(), PrjInitDataPages, QStringLiteral("A"));
    EXPECT_TRUE(property.pwdEnable());
    EXPECT_EQ(property.pwd(), QStringLiteral("ab1"));
    ASSERT_TRUE(setPagePassword(project.path(), QStringLiteral("A"), QString(), &reason))
        << reason.toStdString();
    property.getFromPrj(project.path(), PrjInitDataPages, QStringLiteral("A"));
    EXPECT_FALSE(property.pwdEnable());
}

// A batch of symbols is set whole or not at all; the refused one is named
// with its file and line.
TEST(ProjectEdit, SymbolBatchIsAllOrNothing)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    const QList<SymbolAtLine> batch = {
        {QStringLiteral("Speed"), QStringLiteral("VW0"), QStringLiteral("rpm"), 2},
        {QStringLiteral("Empty"), QString(), QString(), 3},
    };
    QString reason;
    EXPECT_FALSE(setSymbols(project.path(), batch, QStringLiteral("s.csv"), &reason));
    EXPECT_EQ(reason, QStringLiteral("s.csv:3: symbol 'Empty' refused: a symbol needs a name and "
                                     "a text"));
    // Speed is valid yet was not written, so the whole batch was refused.
    EXPECT_TRUE(symbolNames(project.path()).isEmpty());
    // batch.mid(0, 1) keeps only Speed, which the same call then accepts.
    ASSERT_TRUE(setSymbols(project.path(), batch.mid(0, 1), QStringLiteral("s.csv"), &reason))
        << reason.toStdString();
    EXPECT_EQ(symbolNames(project.path()), QStringList{QStringLiteral("Speed")});
}
