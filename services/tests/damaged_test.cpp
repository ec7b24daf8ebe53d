// Damaged project files: a table that is gone, rows that cannot be read, and
// writes that the database refuses. Every store call that touches the damage
// fails with a reason (never a half-read list or a success), and the calls
// that do not touch it still work.
#include "rawsqlite.h"
#include "testproject.h"

#include <prjobjectchildren.h>
#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>

namespace {

const PrjObject kPages = PrjInitDataPages;

// One store call on the project at the path; true when it did its job on
// the undamaged project (two pages P1 and P2, P1 with an enabled password,
// one symbol S1).
struct StoreCall {
    const char *name;
    std::function<bool(const QString &)> run;
};

bool readAllPages(const QString &path)
{
    QVector<PrjObjectChild> children;
    const bool ok = getPrjObjectChildrenContent(path, kPages, children);
    if (!ok) {
        EXPECT_TRUE(children.isEmpty()) << "half-read page list";
        return false;
    }
    return children.size() == 2;
}

bool readProperties(const QString &path)
{
    PrjObjectProperty property;
    property.getFromPrj(path, kPages, QStringLiteral("P1"));
    return prjLastError().isEmpty() && property.pwdEnable();
}

bool saveProperties(const QString &path)
{
    PrjObjectProperty property;
    property.setPwd(QStringLiteral("AB"));
    property.setPwdEnable(true);
    property.saveToPrj(path, kPages, QStringLiteral("P2"));
    return prjLastError().isEmpty();
}

bool readSymbols(const QString &path)
{
    bool ok = false;
    const QList<PrjSymbolEntry> symbols = getPrjGlobalSymbols(path, &ok);
    if (!ok) {
        EXPECT_TRUE(symbols.isEmpty()) << "half-read symbol list";
        return false;
    }
    return symbols.size() == 1;
}

bool symbolTableKnowsS1(const QString &path)
{
    PrjSymbolOperator *table = PrjSymbolOperator::getInstance(QStringLiteral("damaged-test"), path);
    QString text = QStringLiteral("S1");
    int unused = 0;
    Symbol symbol;
    const bool found =
        table->specStrIsSymNameOrAddr(text, unused, symbol) == PrjSymbolOperator::GlobalSymbol;
    PrjSymbolOperator::releaseInstance(QStringLiteral("damaged-test"), table);
    return found;
}

const std::vector<StoreCall> &storeCalls()
{
    static const std::vector<StoreCall> calls = {
        {"list pages",
         [](const QString &p) { return getPrjObjectChildren(p, kPages).size() == 2; }},
        {"read page",
         [](const QString &p) {
             QByteArray content;
             return getPrjObjectChildContent(p, kPages, QStringLiteral("P1"), content);
         }},
        {"read all pages", readAllPages},
        {"save page",
         [](const QString &p) {
             return savePrjObjectChildContent(p, kPages, QStringLiteral("P1"), "new");
         }},
        {"insert page",
         [](const QString &p) { return insertPrjObjectChild(p, kPages, QStringLiteral("P3")); }},
        {"delete page",
         [](const QString &p) { return deletePrjObjectChild(p, kPages, QStringLiteral("P2")); }},
        {"replace pages",
         [](const QString &p) {
             PrjObjectChild child;
             child.name = QStringLiteral("R1");
             child.content = "content";
             return replacePrjObjectChildren(p, kPages, {child});
         }},
        {"read properties", readProperties},
        {"save properties", saveProperties},
        {"read PLC type",
         [](const QString &p) {
             QString type;
             QString version;
             return getPrjPlcTypeVersion(p, type, version) && type == QLatin1String("GENERIC");
         }},
        {"set PLC type",
         [](const QString &p) {
             return setPrjPlcTypeVersion(p, QStringLiteral("LARGE"), QString());
         }},
        {"read stamp", [](const QString &p) { return getInitDataBlkDateTimeStamp(p).size() == 8; }},
        {"read symbols", readSymbols},
        {"set symbol",
         [](const QString &p) {
             return setPrjGlobalSymbol(p, QStringLiteral("S2"), QStringLiteral("VW2"));
         }},
        {"remove symbol",
         [](const QString &p) { return removePrjGlobalSymbol(p, QStringLiteral("S1")); }},
    };
    return calls;
}

struct Damage {
    const char *name;
    const char *sql;            // applied through a second connection
    QSet<QString> failingCalls; // every other call must still work
};

const QSet<QString> kPageReads = {QStringLiteral("list pages"), QStringLiteral("read page"),
                                  QStringLiteral("read all pages"),
                                  QStringLiteral("read properties")};
const QSet<QString> kPageWrites = {QStringLiteral("save page"), QStringLiteral("insert page"),
                                   QStringLiteral("delete page"), QStringLiteral("replace pages"),
                                   QStringLiteral("save properties")};
const QSet<QString> kSymbolWrites = {QStringLiteral("set symbol"), QStringLiteral("remove symbol")};

// A trigger that makes the database refuse every `op` on `table`.
#define REFUSE(table, op)                                                                          \
    "CREATE TRIGGER refuse_" table "_" op " BEFORE " op " ON " table                               \
    " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"

const std::vector<Damage> &damages()
{
    // The view computes abs() of the smallest 64-bit integer for each row it
    // reads, which SQLite reports as an integer overflow while stepping: the
    // statement prepares but its rows cannot be read.
    static const std::vector<Damage> table = {
        {"page table gone", "DROP TABLE objects;", kPageReads + kPageWrites},
        {"page rows unreadable",
         "ALTER TABLE objects RENAME TO objects_kept;"
         "CREATE VIEW objects AS SELECT * FROM objects_kept"
         "  WHERE abs(id - id - 9223372036854775807 - 1) >= 0;",
         kPageReads + kPageWrites},
        {"page writes refused",
         REFUSE("objects", "INSERT") REFUSE("objects", "UPDATE") REFUSE("objects", "DELETE"),
         kPageWrites},
        {"symbol table gone", "DROP TABLE symbols;",
         kSymbolWrites + QSet<QString>{QStringLiteral("read symbols")}},
        {"symbol writes refused",
         REFUSE("symbols", "INSERT") REFUSE("symbols", "UPDATE") REFUSE("symbols", "DELETE"),
         kSymbolWrites},
        // Every page or symbol change moves the stamp kept among the settings.
        {"settings writes refused", REFUSE("meta", "UPDATE"),
         kPageWrites + kSymbolWrites + QSet<QString>{QStringLiteral("set PLC type")}},
        {"stamp gone",
         "DELETE FROM meta WHERE key = 'pages_changed';",
         {QStringLiteral("read stamp")}},
    };
    return table;
}

#undef REFUSE

void PrintTo(const Damage &damage, std::ostream *out)
{
    *out << damage.name;
}

class DamagedProject : public ::testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_project.isValid());
        ASSERT_TRUE(m_project.addPage(QStringLiteral("P1"), QStringLiteral("VB0 1")));
        ASSERT_TRUE(m_project.addPage(QStringLiteral("P2"), QStringLiteral("VB1 2")));
        ASSERT_TRUE(m_project.setPassword(QStringLiteral("P1"), QStringLiteral("PW")));
        ASSERT_TRUE(m_project.setSymbol(QStringLiteral("S1"), QStringLiteral("VW4")));
        RawSqlite raw;
        ASSERT_TRUE(raw.isValid() && raw.open(m_project.path()));
        ASSERT_TRUE(raw.exec(GetParam().sql)) << GetParam().sql;
    }

    // A copy of the damaged file under a new name: the store opens it afresh,
    // with no statement prepared before the damage.
    QString freshCopy(int n) const
    {
        const QString copy = m_project.dir() + QStringLiteral("/copy%1.idp").arg(n);
        EXPECT_TRUE(QFile::copy(m_project.path(), copy));
        return copy;
    }

    TempProject m_project;
};

TEST_P(DamagedProject, CallsOnTheDamageFailWithAReasonAndTheOthersWork)
{
    const Damage &damage = GetParam();
    int n = 0;
    for (const StoreCall &call : storeCalls()) {
        SCOPED_TRACE(call.name);
        const QString path = freshCopy(n++);
        const bool worked = call.run(path);
        if (damage.failingCalls.contains(QLatin1String(call.name))) {
            EXPECT_FALSE(worked);
            EXPECT_FALSE(prjLastError().isEmpty()) << "a failure without a reason";
        } else {
            EXPECT_TRUE(worked) << prjLastError().toStdString();
        }
    }
}

TEST_P(DamagedProject, SymbolTableOfAnUnreadableProjectIsEmpty)
{
    const bool unreadable = GetParam().failingCalls.contains(QStringLiteral("read symbols"));
    EXPECT_EQ(symbolTableKnowsS1(freshCopy(0)), !unreadable);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedProject, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage> &param) {
                             std::string name;
                             for (const char c : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
