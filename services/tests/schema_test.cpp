// Project files of unknown origin: the store opens only a file whose schema
// is its own, so that nothing a file brings along (a trigger, a view, a
// table or index, a changed definition) runs or is read, and it bounds the
// size of every value it reads.
#include "rawsqlite.h"
#include "testproject.h"

#include <prjproject.h>
#include <prjsymboloperator.h>

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void applySql(const QString &path, const char *sql)
{
    RawSqlite raw;
    ASSERT_TRUE(raw.isValid() && raw.open(path));
    ASSERT_TRUE(raw.exec(sql)) << sql;
}

// A project with one page "A" holding a record of the text "VB0 1", changed
// by `sql`, under a path the store has not opened yet.
class ForeignSchema : public testing::Test
{
protected:
    QString prepare(const char *sql)
    {
        TempProject &project = *projects.emplace_back(std::make_unique<TempProject>());
        EXPECT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
        const QString copy = project.dir() + QStringLiteral("/copy.idp");
        EXPECT_TRUE(QFile::copy(project.path(), copy));
        applySql(copy, sql);
        return copy;
    }
    std::vector<std::unique_ptr<TempProject>> projects;
};

struct ForeignCase {
    const char *what;
    const char *sql;
    const char *reason;
};

TEST_F(ForeignSchema, IsRefusedOnOpenNamingTheObjectAndLeftAsItIs)
{
    const ForeignCase cases[] = {
        {"trigger that rewrites every saved page",
         "CREATE TRIGGER rewrite AFTER UPDATE ON objects BEGIN "
         "UPDATE objects SET content = x'000000010000000003564230' WHERE id = new.id; END;",
         "is not a project (it holds a trigger \"rewrite\", which no initdat project has)"},
        {"view", "CREATE VIEW pages AS SELECT name FROM objects;",
         "it holds a view \"pages\", which no initdat project has"},
        {"table", "CREATE TABLE notes(text);",
         "it holds a table \"notes\", which no initdat project has"},
        {"index", "CREATE INDEX by_content ON objects(content);",
         "it holds an index \"by_content\", which no initdat project has"},
        {"column added to the page table", "ALTER TABLE objects ADD COLUMN extra DEFAULT 1;",
         "its table \"objects\" is not defined as initdat defines it"},
        {"index of the store redefined",
         "DROP INDEX objects_order; CREATE INDEX objects_order ON objects(position);",
         "its index \"objects_order\" is not defined as initdat defines it"},
    };
    for (const ForeignCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = prepare(c.sql);
        const QByteArray before = fileHash(path);
        EXPECT_FALSE(isPrjProject(path));
        EXPECT_TRUE(prjLastError().contains(QLatin1String(c.reason)))
            << prjLastError().toStdString();
        EXPECT_FALSE(savePrjObjectChildContent(path, PrjInitDataPages, QStringLiteral("A"),
                                               QByteArray("\0\0\0\1\0\0\0\0\5VB0 2", 14)));
        EXPECT_TRUE(prjLastError().contains(QLatin1String(c.reason)))
            << prjLastError().toStdString();
        EXPECT_TRUE(getPrjObjectChildren(path, PrjInitDataPages).isEmpty());
        EXPECT_EQ(fileHash(path), before);
    }
}

// What the store itself or SQLite's own statistics put into a project opens.
TEST_F(ForeignSchema, OwnSchemaAndSqliteStatisticsOpen)
{
    TempProject fresh;
    ASSERT_TRUE(fresh.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    EXPECT_TRUE(isPrjProject(fresh.path())) << prjLastError().toStdString();

    const QString analyzed = prepare("ANALYZE;");
    EXPECT_TRUE(isPrjProject(analyzed)) << prjLastError().toStdString();
    EXPECT_EQ(getPrjObjectChildren(analyzed, PrjInitDataPages), QStringList{"A"});
    EXPECT_TRUE(insertPrjObjectChild(analyzed, PrjInitDataPages, QStringLiteral("B")));
}

// A project of a newer format may hold tables this version does not know:
// it still says which format the file is in.
TEST_F(ForeignSchema, NewerFormatWithMoreTablesSaysSo)
{
    const QString path = prepare("UPDATE meta SET value = 'initdat-project-2' WHERE key = 'format';"
                                 "CREATE TABLE pictures(data);");
    EXPECT_FALSE(isPrjProject(path));
    EXPECT_TRUE(prjLastError().contains(QLatin1String("in format \"initdat-project-2\"")))
        << prjLastError().toStdString();
}

// A value larger than any page record is refused, read or written, before
// it is held in memory; the rest of the project still reads.
TEST_F(ForeignSchema, ValueOverTheLengthLimitIsRefusedWithAReason)
{
    const QString path =
        prepare("UPDATE objects SET content = zeroblob(64 * 1024 * 1024 + 1) WHERE name = 'A';"
                "INSERT INTO symbols(name, text) VALUES('S', 'VW0');");
    QByteArray content;
    EXPECT_FALSE(getPrjObjectChildContent(path, PrjInitDataPages, QStringLiteral("A"), content));
    EXPECT_TRUE(prjLastError().contains(QLatin1String("too big"))) << prjLastError().toStdString();
    EXPECT_TRUE(content.isEmpty());
    EXPECT_EQ(getPrjObjectChildren(path, PrjInitDataPages), QStringList{"A"});
    EXPECT_EQ(getPrjGlobalSymbols(path).size(), 1);

    TempProject project;
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    EXPECT_FALSE(savePrjObjectChildContent(project.path(), PrjInitDataPages, QStringLiteral("A"),
                                           QByteArray(64 * 1024 * 1024 + 1, 'x')));
    EXPECT_TRUE(prjLastError().contains(QLatin1String("too big"))) << prjLastError().toStdString();
    EXPECT_EQ(project.pageText(QStringLiteral("A")), QStringLiteral("VB0 1"));
}

} // namespace
