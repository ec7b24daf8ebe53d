// The project model: what readProjectModel reads is what applyProjectModel
// writes back, an apply is all or nothing, and a project that cannot be
// had gives the store's reason.
#include "rawsqlite.h"
#include "testproject.h"

#include "workflows/project/projectmodel.h"

#include <prjproject.h>

#include <gtest/gtest.h>

#include <ostream>

namespace initdat {

bool operator==(const ProjectPage &a, const ProjectPage &b)
{
    return a.name == b.name && a.text == b.text && a.password == b.password &&
           a.passwordEnabled == b.passwordEnabled && a.unreadable == b.unreadable &&
           a.firstNonUtf8Line == b.firstNonUtf8Line;
}

void PrintTo(const ProjectPage &p, std::ostream *os)
{
    *os << p.name.toStdString() << " [" << p.text.left(30).toStdString() << "...] pwd '"
        << p.password.toStdString() << "' " << (p.passwordEnabled ? "on" : "off");
}

} // namespace initdat

bool operator==(const PrjSymbolEntry &a, const PrjSymbolEntry &b)
{
    return a.name == b.name && a.text == b.text && a.comment == b.comment;
}

namespace {

using initdat::applyProjectModel;
using initdat::ProjectFault;
using initdat::ProjectModel;
using initdat::ProjectPage;
using initdat::readProjectModel;

const char busyReason[] = "project is busy (locked by another process)";

ProjectPage page(const char *name, const QString &text, const char *password = "",
                 bool enabled = false)
{
    ProjectPage p;
    p.name = QString::fromUtf8(name);
    p.text = text;
    p.password = QString::fromUtf8(password);
    p.passwordEnabled = enabled;
    return p;
}

// A model that differs from the project TempProject starts with in every
// part: PLC type and version, pages (names, texts, order, passwords) and
// symbols (texts and comments).
ProjectModel sampleModel()
{
    ProjectModel model;
    model.plcType = QStringLiteral("GENERIC");
    model.plcVersion = QStringLiteral("4096");
    model.pages = {
        page("DATA1", QStringLiteral("VB0 1, 2, 3\nVW4 Speed // start\n")),
        page("Werte \xC3\xA4", QStringLiteral("VB10 'Ab$N', \"\xC3\xBC\"\r\n"), "ab", true),
        page("off", QString(), "1234", false),
        page("empty text", QStringLiteral("")),
    };
    model.symbols = {{QStringLiteral("Limit"), QStringLiteral("100"), QStringLiteral("")},
                     {QStringLiteral("Speed"), QStringLiteral("VW8"), QStringLiteral("rpm")},
                     {QStringLiteral("\xE6\xB8\xA9\xE5\xBA\xA6"), QStringLiteral("VD20"),
                      QStringLiteral("a, \"quoted\" comment")}};
    return model;
}

// The model as read back, with the parts apply does not write cleared.
ProjectModel readBack(const QString &projectPath)
{
#ifdef PRJ_FAULT_INJECTION
    prjFailNthStoreRead(0);
    prjFailNthStoreWrite(0);
#endif
    ProjectModel model;
    ProjectFault fault;
    EXPECT_TRUE(readProjectModel(projectPath, &model, &fault)) << fault.text().toStdString();
    return model;
}

void expectSameProject(const ProjectModel &have, const ProjectModel &want)
{
    EXPECT_EQ(have.plcType, want.plcType);
    EXPECT_EQ(have.plcVersion, want.plcVersion);
    EXPECT_EQ(have.pages, want.pages);
    EXPECT_EQ(have.symbols, want.symbols);
}

TEST(ProjectModel, ApplyThenReadGivesTheModelAndApplyingItAgainWritesNothing)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("OLD"), QStringLiteral("VB0 9")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VW2")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Gone"), QStringLiteral("VB1")));

    const ProjectModel model = sampleModel();
    ProjectFault fault;
    ASSERT_TRUE(applyProjectModel(project.path(), model, &fault)) << fault.text().toStdString();
    const ProjectModel first = readBack(project.path());
    expectSameProject(first, model);
    EXPECT_EQ(first.vSize, 4096u);
    EXPECT_EQ(first.stamp.size(), 8);

    // Read, applied to a second project, read again: the same project.
    TempProject copy(QStringLiteral("LARGE"), QString());
    ASSERT_TRUE(applyProjectModel(copy.path(), first, &fault)) << fault.text().toStdString();
    expectSameProject(readBack(copy.path()), first);

    // What is already equal is not written: the stamp stays.
    ASSERT_TRUE(applyProjectModel(project.path(), first, &fault));
    EXPECT_EQ(readBack(project.path()).stamp, first.stamp);

    // One changed comment moves it.
    ProjectModel changed = first;
    changed.symbols[1].comment = QStringLiteral("changed");
    ASSERT_TRUE(applyProjectModel(project.path(), changed, &fault));
    const ProjectModel after = readBack(project.path());
    expectSameProject(after, changed);
    EXPECT_NE(after.stamp, first.stamp);
}

// What the store holds but the model cannot take as a page text is kept
// with the reason, so that a host can name the page.
TEST(ProjectModel, ReadMarksPagesWhoseTextCannotBeRead)
{
    const struct {
        const char *what;
        const char *sql;
        const char *unreadable; // start of the reason; empty: readable
        int firstNonUtf8Line;
    } cases[] = {
        {"truncated record", "UPDATE objects SET content = x'0000000100000000ff' WHERE name = 'B'",
         "unreadable", 0},
        {"name that is not UTF-8",
         "UPDATE objects SET name = CAST(x'42ff' AS TEXT) WHERE name = 'B'",
         "its name in the project is not UTF-8", 0},
        {"text not UTF-8 on line 2",
         "UPDATE objects SET content = x'000000010000000006610a62ff0a63' WHERE name = 'B'", "", 2},
        {"record never written", "UPDATE objects SET content = x'' WHERE name = 'B'", "", 0},
    };
    RawSqlite raw;
    ASSERT_TRUE(raw.isValid());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
        ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
        ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB1 1")));
        ASSERT_TRUE(raw.open(project.path()));
        ASSERT_TRUE(raw.exec(c.sql));
        raw.close();
        const ProjectModel model = readBack(project.path());
        ASSERT_EQ(model.pages.size(), 2);
        EXPECT_TRUE(model.pages.at(0).unreadable.isEmpty());
        const ProjectPage &b = model.pages.at(1);
        if (*c.unreadable == '\0')
            EXPECT_TRUE(b.unreadable.isEmpty()) << b.unreadable.toStdString();
        else
            EXPECT_TRUE(b.unreadable.startsWith(QLatin1String(c.unreadable)))
                << b.unreadable.toStdString();
        EXPECT_EQ(b.firstNonUtf8Line, c.firstNonUtf8Line);
    }
}

// Another process holding the project makes both fail, after the busy
// timeout, with the store's reason; the project stays as it was.
TEST(ProjectModel, BusyProjectGivesTheStoresReason)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    const ProjectModel before = readBack(project.path());

    RawSqlite raw;
    ASSERT_TRUE(raw.isValid());
    ASSERT_TRUE(raw.open(project.path()));
    ASSERT_TRUE(raw.exec("BEGIN EXCLUSIVE"));
    prjSetBusyTimeout(100);
    ProjectModel model;
    ProjectFault readFault;
    EXPECT_FALSE(readProjectModel(project.path(), &model, &readFault));
    EXPECT_EQ(readFault.text(), QLatin1String(busyReason));
    ProjectFault applyFault;
    EXPECT_FALSE(applyProjectModel(project.path(), sampleModel(), &applyFault));
    EXPECT_EQ(applyFault.text(), QLatin1String(busyReason));
    raw.exec("ROLLBACK");
    raw.close();
    prjSetBusyTimeout(5000);

    expectSameProject(readBack(project.path()), before);
    EXPECT_TRUE(applyProjectModel(project.path(), sampleModel(), &applyFault))
        << applyFault.text().toStdString();
}

#ifdef PRJ_FAULT_INJECTION

// The 1st, 2nd, ... store write of an apply fails in turn: each failure
// gives the injected reason and leaves the project exactly as it was; the
// first round that gets past every write gives the whole model.
TEST(ProjectModel, ApplyIsAllOrNothing)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("OLD"), QStringLiteral("VB0 9")));
    ASSERT_TRUE(project.setPassword(QStringLiteral("OLD"), QStringLiteral("zz")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VW2")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Gone"), QStringLiteral("VB1")));
    const ProjectModel before = readBack(project.path());
    const ProjectModel model = sampleModel();

    int failures = 0;
    bool applied = false;
    for (int n = 1; n <= 50 && !applied; ++n) {
        SCOPED_TRACE(testing::Message() << "store write " << n << " fails");
        prjFailNthStoreWrite(n);
        ProjectFault fault;
        applied = applyProjectModel(project.path(), model, &fault);
        const int writes = prjStoreWriteCount();
        prjFailNthStoreWrite(0);
        if (applied) {
            EXPECT_LT(writes, n) << "the apply ignored a failed store write";
            break;
        }
        ++failures;
        EXPECT_TRUE(fault.text().endsWith(QLatin1String("disk I/O error (injected)")))
            << fault.text().toStdString();
        const ProjectModel now = readBack(project.path());
        expectSameProject(now, before);
        EXPECT_EQ(now.stamp, before.stamp);
    }
    ASSERT_TRUE(applied);
    // PLC type, pages, one removed and three written symbols, the commit.
    EXPECT_GE(failures, 6);
    expectSameProject(readBack(project.path()), model);
}

// A failed store read fails the read with the store's reason, never gives
// a model with pages or symbols missing (only the stamp may be missing, as
// in a project whose stamp is gone); and the reads do not grow with the
// pages.
TEST(ProjectModel, ReadFailsWholeAndReadsPagesAtOnce)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ProjectFault fault;
    ASSERT_TRUE(applyProjectModel(project.path(), sampleModel(), &fault));
    const ProjectModel whole = readBack(project.path());

    int allReads = 0;
    for (int n = 1; n <= 50 && allReads == 0; ++n) {
        SCOPED_TRACE(testing::Message() << "store read " << n << " fails");
        prjFailNthStoreRead(n);
        ProjectModel model;
        ProjectFault readFault;
        const bool read = readProjectModel(project.path(), &model, &readFault);
        const int reads = prjStoreReadCount();
        prjFailNthStoreRead(0);
        if (!read) {
            EXPECT_EQ(readFault.text(),
                      QStringLiteral("cannot read project: disk I/O error (injected)"));
            continue;
        }
        expectSameProject(model, whole);
        if (reads < n)
            allReads = reads;
        else
            EXPECT_TRUE(model.stamp.isEmpty());
    }
    ASSERT_GT(allReads, 0);

    // Twenty more pages, the same number of store reads.
    ProjectModel larger = whole;
    for (int i = 0; i < 20; ++i)
        larger.pages.append(page("more", QStringLiteral("// %1\n").arg(i)));
    for (int i = 0; i < larger.pages.size(); ++i)
        larger.pages[i].name += QString::number(i);
    ASSERT_TRUE(applyProjectModel(project.path(), larger, &fault)) << fault.text().toStdString();
    prjFailNthStoreRead(1000000);
    ProjectModel model;
    ASSERT_TRUE(readProjectModel(project.path(), &model, &fault));
    const int reads = prjStoreReadCount();
    prjFailNthStoreRead(0);
    EXPECT_EQ(reads, allReads);
    EXPECT_EQ(model.pages.size(), larger.pages.size());
}

#endif // PRJ_FAULT_INJECTION

} // namespace
