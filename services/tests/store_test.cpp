// The SQLite project store: pages, properties, transactions, refusal of paths
// that are no project, a project held by another connection, the change stamp
// and (in fault-injection builds) failing each write in turn.
#include "rawsqlite.h"
#include "testproject.h"

#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>
#include <prjtransaction.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the page's bytes, or the marker text "<unreadable>" when the read fails, so that a
// failed read shows up in a comparison instead of passing as an empty page.
QByteArray content(const QString &path, const QString &page)
{
    QByteArray bytes;
    if (!getPrjObjectChildContent(path, PrjInitDataPages, page, bytes))
        return QByteArray("<unreadable>");
    return bytes;
}

// Everything a project holds, as one comparable text (the stamp aside).
QString snapshot(const QString &path)
{
    // Builds one line per page in the store's page order, with the name, the content as hex, the
    // password text and the enabled flag, then one line per symbol. The stamp is left out, so two
    // snapshots match whenever the data matches, however often it was written.
    QString out;
    for (const QString &page : getPrjObjectChildren(path, PrjInitDataPages)) {
        PrjObjectProperty property;
        property.getFromPrj(path, PrjInitDataPages, page);
        // The flag goes through the integer overload of arg, so it prints as 1 or 0, as the
        // expected snapshots further down spell it.
        out += QStringLiteral("page %1 [%2] pwd=%3 on=%4\n")
                   .arg(page, QString::fromLatin1(content(path, page).toHex()), property.pwd())
                   .arg(property.pwdEnable());
    }
    for (const PrjSymbolEntry &symbol : getPrjGlobalSymbols(path))
        out += QStringLiteral("symbol %1=%2 (%3)\n").arg(symbol.name, symbol.text, symbol.comment);
    return out;
}

// The names are not in sorted order: under plain code-point order "Page with blanks" would come
// before "Zeta", so matching the insertion list shows that the store keeps insertion order and
// stores blanks, quotes and non-ASCII names unchanged.
TEST(ServicesStore, PagesRoundTripInProjectOrder)
{
    TempProject project;
    ASSERT_TRUE(project.isValid()) << prjLastError().toStdString();
    const QString path = project.path();
    const QStringList names = {QStringLiteral("Zeta"), QStringLiteral("alpha"),
                               QStringLiteral("Page with blanks"),
                               QStringLiteral("Ümlaut's \"q\"")};
    for (const QString &name : names)
        ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, name)) << name.toStdString();
    EXPECT_EQ(getPrjObjectChildren(path, PrjInitDataPages), names);

    // A child inserted but never written has an empty content.
    QByteArray bytes("stale");
    // The buffer starts as "stale", so an empty result proves that the call clears it and does not
    // just leave it alone.
    EXPECT_TRUE(getPrjObjectChildContent(path, PrjInitDataPages, names[0], bytes));
    EXPECT_TRUE(bytes.isEmpty());

    // All 256 byte values, zero included, check that content is stored as binary and not cut at a
    // zero or recoded as text.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    ASSERT_TRUE(savePrjObjectChildContent(path, PrjInitDataPages, names[2], binary));
    EXPECT_EQ(content(path, names[2]), binary);
    // Replacing shrinks as well as grows.
    ASSERT_TRUE(savePrjObjectChildContent(path, PrjInitDataPages, names[2], QByteArray("x")));
    EXPECT_EQ(content(path, names[2]), QByteArray("x"));

    // Deleting keeps the order of the rest; a new child goes to the end even
    // when it takes the name of a deleted one.
    ASSERT_TRUE(deletePrjObjectChild(path, PrjInitDataPages, names[1]));
    // Reinserting the deleted name must place it last, not back in its old slot, as the expected
    // order shows.
    ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, names[1]));
    EXPECT_EQ(getPrjObjectChildren(path, PrjInitDataPages),
              QStringList({names[0], names[2], names[3], names[1]}));
    // The successful calls above leave the per-thread last error empty.
    EXPECT_TRUE(prjLastError().isEmpty());

    QString type;
    QString version;
    // These are the type and version a fresh TempProject is created with.
    ASSERT_TRUE(getPrjPlcTypeVersion(path, type, version));
    EXPECT_EQ(type, QStringLiteral("GENERIC"));
    EXPECT_EQ(version, QStringLiteral("65536"));
}

// Each case must return false and set exactly its message. The lowercase case inverts the result,
// so the insert must succeed, and it expects an empty message, which shows that a successful call
// clears the last error.
TEST(ServicesStore, RefusalsSayWhy)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("DATA1")));
    ASSERT_TRUE(savePrjObjectChildContent(path, PrjInitDataPages, QStringLiteral("DATA1"), "keep"));

    // A refusal is measured by the call's result, or, for a call with no result such as saveToPrj,
    // by whether the last error stays empty.
    struct Case {
        const char *what;
        std::function<bool()> call;
        const char *message;
    } cases[] = {
        {"empty name", [&] { return insertPrjObjectChild(path, PrjInitDataPages, QString()); },
         "a page needs a name"},
        {"duplicate",
         [&] { return insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("DATA1")); },
         "a page named \"DATA1\" already exists"},
        {"other case is another name (no refusal expected)",
         [&] { return !insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("data1")); },
         ""},
        {"save to missing",
         [&] { return savePrjObjectChildContent(path, PrjInitDataPages, "NOPE", "x"); },
         "there is no page named \"NOPE\""},
        {"delete missing", [&] { return deletePrjObjectChild(path, PrjInitDataPages, "NOPE"); },
         "there is no page named \"NOPE\""},
        {"read missing",
         [&] {
             QByteArray bytes;
             return getPrjObjectChildContent(path, PrjInitDataPages, "NOPE", bytes);
         },
         "there is no page named \"NOPE\""},
        {"properties of missing",
         [&] {
             PrjObjectProperty property;
             property.setPwd(QStringLiteral("ab"));
             property.saveToPrj(path, PrjInitDataPages, "NOPE");
             return prjLastError().isEmpty();
         },
         "there is no page named \"NOPE\""},
        {"no path", [&] { return !getPrjObjectChildren(QString(), PrjInitDataPages).isEmpty(); },
         "no project path given"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.call());
        // The whole message is compared, not a substring, so any change to a refusal text must be
        // made here as well.
        EXPECT_EQ(prjLastError().toStdString(), std::string(c.message));
    }
    // DATA1 keeps its content and "data1" is present, added by the case that expects no refusal;
    // none of the refused calls changed the project.
    EXPECT_EQ(getPrjObjectChildren(path, PrjInitDataPages),
              QStringList({QStringLiteral("DATA1"), QStringLiteral("data1")}));
    EXPECT_EQ(content(path, QStringLiteral("DATA1")), QByteArray("keep"));
}

// A page starts with its password off and empty. A loaded object takes every field from the store,
// never keeping what it held before.
TEST(ServicesStore, PropertiesRoundTripAndDefaults)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("P")));

    PrjObjectProperty property;
    property.getFromPrj(path, PrjInitDataPages, QStringLiteral("P"));
    EXPECT_FALSE(property.pwdEnable());
    EXPECT_TRUE(property.pwd().isEmpty());

    // Mixed case and a blank check that the password text is stored exactly as given.
    property.setPwd(QStringLiteral("sEcr t"));
    property.setPwdEnable(true);
    property.saveToPrj(path, PrjInitDataPages, QStringLiteral("P"));
    EXPECT_TRUE(prjLastError().isEmpty());

    PrjObjectProperty loaded;
    // Starting from "junk" proves that getFromPrj overwrites the field and does not merge into it.
    loaded.setPwd(QStringLiteral("junk"));
    loaded.getFromPrj(path, PrjInitDataPages, QStringLiteral("P"));
    EXPECT_TRUE(loaded.pwdEnable());
    EXPECT_EQ(loaded.pwd(), QStringLiteral("sEcr t"));

    // A missing child gives the defaults, whatever the object held before.
    loaded.getFromPrj(path, PrjInitDataPages, QStringLiteral("missing"));
    EXPECT_FALSE(loaded.pwdEnable());
    EXPECT_TRUE(loaded.pwd().isEmpty());

    // Deleting and re-adding a page does not bring its password back.
    ASSERT_TRUE(deletePrjObjectChild(path, PrjInitDataPages, QStringLiteral("P")));
    ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("P")));
    loaded.getFromPrj(path, PrjInitDataPages, QStringLiteral("P"));
    EXPECT_FALSE(loaded.pwdEnable());
    EXPECT_TRUE(loaded.pwd().isEmpty());
}

// Three refusals: a path that is already a project, a plain text file, which must be left byte for
// byte as it was, and a path under folders that do not exist.
TEST(ServicesStore, CreateRefusesAnExistingPath)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    ASSERT_TRUE(insertPrjObjectChild(project.path(), PrjInitDataPages, QStringLiteral("A")));
    EXPECT_FALSE(createPrjProject(project.path(), QStringLiteral("BASIC"), QString()));
    EXPECT_TRUE(prjLastError().contains(QStringLiteral("already exists")));
    EXPECT_EQ(project.pages(), QStringList({QStringLiteral("A")}));

    const QString textFile = project.dir() + QStringLiteral("/notes.txt");
    QFile file(textFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello\n");
    file.close();
    EXPECT_FALSE(createPrjProject(textFile, QStringLiteral("BASIC"), QString()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("hello\n"));

    EXPECT_FALSE(createPrjProject(project.dir() + QStringLiteral("/no/such/dir/p.idp"),
                                  QStringLiteral("BASIC"), QString()));
    EXPECT_FALSE(prjLastError().isEmpty());
    // Nothing but the project and the text file is left behind.
    EXPECT_EQ(QDir(project.dir()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

// Six kinds of path: missing, a text file, an empty file, an SQLite file with a table shaped like
// the store's but no meta, an SQLite file whose format marker is wrong, and a directory. Every
// store call must fail, and none may create or change a file.
TEST(ServicesStore, PathThatIsNoProjectFailsEveryCallAndCreatesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RawSqlite raw;
    ASSERT_TRUE(raw.isValid());

    const QString missing = dir.path() + QStringLiteral("/missing.idp");
    const QString text = dir.path() + QStringLiteral("/text.idp");
    const QString empty = dir.path() + QStringLiteral("/empty.idp");
    const QString foreign = dir.path() + QStringLiteral("/foreign.db");
    const QString wrongMarker = dir.path() + QStringLiteral("/marker.db");
    const QString directory = dir.path() + QStringLiteral("/adir");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("VW0 1, 2, 3\nthis is no database, however long it is........\n");
        QFile none(empty);
        ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(raw.open(foreign));
    // This file has a page-like table with kind, name and content, but no meta table.
    ASSERT_TRUE(raw.exec("CREATE TABLE objects(kind, name, content); "
                         "INSERT INTO objects VALUES (69, 'P', x'00');"));
    raw.close();
    ASSERT_TRUE(raw.open(wrongMarker));
    // This file has the meta table, but its format value is not the store's.
    ASSERT_TRUE(raw.exec("CREATE TABLE meta(key TEXT PRIMARY KEY, value); "
                         "INSERT INTO meta VALUES ('format', 'something-else');"));
    raw.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("adir")));
    // The listing taken here must equal the one after the calls, which proves that no file was
    // made for the missing path and no journal was left behind.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    for (const QString &path : {missing, text, empty, foreign, wrongMarker, directory}) {
        SCOPED_TRACE(path.toStdString());
        const QString name = QStringLiteral("P");
        EXPECT_FALSE(isPrjProject(path));
        EXPECT_TRUE(prjLastError().contains(QStringLiteral("is not a project")))
            << prjLastError().toStdString();
        EXPECT_TRUE(getPrjObjectChildren(path, PrjInitDataPages).isEmpty());
        EXPECT_FALSE(prjLastError().isEmpty());
        QByteArray bytes;
        EXPECT_FALSE(getPrjObjectChildContent(path, PrjInitDataPages, name, bytes));
        EXPECT_FALSE(insertPrjObjectChild(path, PrjInitDataPages, name));
        EXPECT_FALSE(savePrjObjectChildContent(path, PrjInitDataPages, name, "x"));
        EXPECT_FALSE(deletePrjObjectChild(path, PrjInitDataPages, name));
        // "unchanged" checks that a failing read leaves its output arguments alone.
        QString type = QStringLiteral("unchanged");
        QString version;
        EXPECT_FALSE(getPrjPlcTypeVersion(path, type, version));
        EXPECT_EQ(type, QStringLiteral("unchanged"));
        EXPECT_TRUE(getInitDataBlkDateTimeStamp(path).isEmpty());
        PrjObjectProperty property;
        property.setPwd(QStringLiteral("x"));
        property.saveToPrj(path, PrjInitDataPages, name);
        EXPECT_FALSE(prjLastError().isEmpty());
        property.getFromPrj(path, PrjInitDataPages, name);
        EXPECT_TRUE(property.pwd().isEmpty());
        EXPECT_FALSE(setPrjGlobalSymbol(path, QStringLiteral("S"), QStringLiteral("VW0")));
        EXPECT_FALSE(removePrjGlobalSymbol(path, QStringLiteral("S")));
        // ok starts as true, so a false value can only come from the call.
        bool ok = true;
        EXPECT_TRUE(getPrjGlobalSymbols(path, &ok).isEmpty());
        EXPECT_FALSE(ok);
        PrjStoreTransaction transaction(path);
        EXPECT_FALSE(transaction.isActive());
        EXPECT_FALSE(transaction.commit());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The empty file still has zero bytes, so the store did not turn it into a database.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

// After the file is removed, calls fail and do not bring it back. A new project at the same path
// is then read with its own type, not with anything kept from the first one.
TEST(ServicesStore, ProjectDeletedAndCreatedAnewIsReopened)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.idp");
    ASSERT_TRUE(createPrjProject(path, QStringLiteral("BASIC"), QStringLiteral("1")));
    ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("OLD")));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(getPrjObjectChildren(path, PrjInitDataPages).isEmpty());
    EXPECT_FALSE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("X")));
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(createPrjProject(path, QStringLiteral("EXTENDED"), QStringLiteral("2")));
    ASSERT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("NEW")));
    EXPECT_EQ(getPrjObjectChildren(path, PrjInitDataPages), QStringList({QStringLiteral("NEW")}));
    QString type;
    QString version;
    ASSERT_TRUE(getPrjPlcTypeVersion(path, type, version));
    EXPECT_EQ(type, QStringLiteral("EXTENDED"));
    // A relative spelling of the same path names the same project.
    const QString relative = QDir::current().relativeFilePath(path);
    EXPECT_EQ(getPrjObjectChildren(relative, PrjInitDataPages),
              QStringList({QStringLiteral("NEW")}));
}

// Leaving a transaction's scope without commit rolls back every kind of write, including the
// stamp. A committed transaction keeps every write and moves the stamp; after commit it is
// inactive, and a second commit fails.
TEST(ServicesStore, TransactionRolledBackLeavesProjectAsItWas)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("S"), QStringLiteral("VW2")));
    const QString before = snapshot(path);
    const QByteArray stampBefore = getInitDataBlkDateTimeStamp(path);

    // This makes one write of every kind: page delete, insert, content, properties, symbol set and
    // symbol remove.
    auto changeEverything = [&] {
        EXPECT_TRUE(deletePrjObjectChild(path, PrjInitDataPages, QStringLiteral("A")));
        EXPECT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("B")));
        EXPECT_TRUE(savePrjObjectChildContent(path, PrjInitDataPages, QStringLiteral("B"), "b"));
        PrjObjectProperty property;
        property.setPwd(QStringLiteral("pw"));
        property.setPwdEnable(true);
        property.saveToPrj(path, PrjInitDataPages, QStringLiteral("B"));
        EXPECT_TRUE(prjLastError().isEmpty());
        EXPECT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("T"), QStringLiteral("100")));
        EXPECT_TRUE(removePrjGlobalSymbol(path, QStringLiteral("S")));
    };
    {
        PrjStoreTransaction transaction(path);
        ASSERT_TRUE(transaction.isActive());
        changeEverything();
        // Inside the scope, calls see what the scope has done so far.
        EXPECT_EQ(getPrjObjectChildren(path, PrjInitDataPages), QStringList({QStringLiteral("B")}));
    }
    EXPECT_EQ(snapshot(path), before);
    EXPECT_EQ(getInitDataBlkDateTimeStamp(path), stampBefore);

    {
        PrjStoreTransaction transaction(path);
        ASSERT_TRUE(transaction.isActive());
        changeEverything();
        EXPECT_TRUE(transaction.commit());
        EXPECT_FALSE(transaction.isActive());
        EXPECT_FALSE(transaction.commit());
    }
    // "62" is the hex of the content "b". The empty parentheses are the symbol comment, which
    // setPrjGlobalSymbol leaves empty here.
    EXPECT_EQ(snapshot(path), QStringLiteral("page B [62] pwd=pw on=1\nsymbol T=100 ()\n"));
    EXPECT_NE(getInitDataBlkDateTimeStamp(path), stampBefore);
}

// A transaction whose journal stays in memory writes no journal file, still
// rolls everything back, and commits; the transactions after it keep their
// journal on disk again.
TEST(ServicesStore, TransactionWithItsJournalInMemory)
{
    // With the default mode, SQLite's rollback journal lives beside the project under the same
    // name plus "-journal". Its absence during the in-memory transactions, and its presence in the
    // later default one, is what this test checks.
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_TRUE(project.setSymbol(QStringLiteral("S"), QStringLiteral("VW2")));
    const QString before = snapshot(path);
    const auto change = [&] {
        EXPECT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("B")));
        EXPECT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("T"), QStringLiteral("100")));
        EXPECT_TRUE(removePrjGlobalSymbol(path, QStringLiteral("S")));
    };
    {
        PrjStoreTransaction transaction(path, PrjStoreTransaction::Journal::InMemory);
        ASSERT_TRUE(transaction.isActive());
        change();
        EXPECT_FALSE(QFile::exists(journal));
    }
    EXPECT_EQ(snapshot(path), before);
    {
        PrjStoreTransaction transaction(path, PrjStoreTransaction::Journal::InMemory);
        ASSERT_TRUE(transaction.isActive());
        change();
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_TRUE(transaction.commit());
    }
    const QString after = snapshot(path);
    // B was inserted but never written, so its content is empty and its properties are the
    // defaults.
    EXPECT_EQ(after, QStringLiteral("page B [] pwd= on=0\nsymbol T=100 ()\n"));
    {
        PrjStoreTransaction transaction(path);
        ASSERT_TRUE(transaction.isActive());
        EXPECT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("U"), QStringLiteral("1")));
        EXPECT_TRUE(QFile::exists(journal));
    }
    // The last transaction is never committed, so U is rolled back and the project still equals
    // the state after the in-memory commit.
    EXPECT_EQ(snapshot(path), after);
}

// One failed write poisons the whole transaction. Later writes still report success, but commit
// fails and even the NEW page inserted before the failure is gone.
TEST(ServicesStore, FailedWriteInsideTransactionFailsTheCommit)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("x")));
    const QString before = snapshot(path);

    struct Case {
        const char *what;
        std::function<void()> failingWrite;
    } cases[] = {
        {"duplicate insert",
         [&] { EXPECT_FALSE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("A"))); }},
        {"properties of a missing page",
         [&] { PrjObjectProperty().saveToPrj(path, PrjInitDataPages, QStringLiteral("gone")); }},
        {"empty symbol text",
         [&] { EXPECT_FALSE(setPrjGlobalSymbol(path, QStringLiteral("S"), QString())); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PrjStoreTransaction transaction(path);
        ASSERT_TRUE(transaction.isActive());
        EXPECT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("NEW")));
        c.failingWrite();
        EXPECT_FALSE(prjLastError().isEmpty());
        // Writes after the failure still work inside, but nothing is kept.
        EXPECT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("Z"), QStringLiteral("1")));
        EXPECT_FALSE(transaction.commit());
        EXPECT_FALSE(prjLastError().isEmpty());
        EXPECT_EQ(snapshot(path), before);
    }
    // The project is usable afterwards, with and without a scope.
    EXPECT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("after")));
    PrjStoreTransaction transaction(path);
    EXPECT_TRUE(deletePrjObjectChild(path, PrjInitDataPages, QStringLiteral("after")));
    EXPECT_TRUE(transaction.commit());
    EXPECT_EQ(snapshot(path), before);
}

// A second scope on a path with an active transaction is inactive, its commit fails, and its
// destructor must not roll back or end the outer transaction.
TEST(ServicesStore, NestedTransactionScopeIsRefused)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    PrjStoreTransaction outer(project.path());
    ASSERT_TRUE(outer.isActive());
    ASSERT_TRUE(insertPrjObjectChild(project.path(), PrjInitDataPages, QStringLiteral("A")));
    {
        PrjStoreTransaction inner(project.path());
        EXPECT_FALSE(inner.isActive());
        EXPECT_FALSE(inner.commit());
    }
    // The inner scope's end does not end the outer transaction.
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(project.pages(), QStringList({QStringLiteral("A")}));
}

// The stamp moves with everything a compile reads (page texts, order, names,
// passwords and their flag, symbols) and with nothing else.
TEST(ServicesStore, StampFollowsWhatACompileReads)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    QByteArray stamp = getInitDataBlkDateTimeStamp(path);
    ASSERT_FALSE(stamp.isEmpty());
    ASSERT_LE(stamp.size(), 16);

    struct Step {
        const char *what;
        std::function<void()> run;
        bool changesStamp;
    } steps[] = {
        {"insert", [&] { insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("A")); },
         true},
        {"content", [&] { savePrjObjectChildContent(path, PrjInitDataPages, "A", "1"); }, true},
        {"reads",
         [&] {
             QByteArray bytes;
             getPrjObjectChildContent(path, PrjInitDataPages, QStringLiteral("A"), bytes);
             getPrjObjectChildren(path, PrjInitDataPages);
             PrjObjectProperty().getFromPrj(path, PrjInitDataPages, QStringLiteral("A"));
         },
         false},
        {"properties",
         [&] {
             PrjObjectProperty property;
             property.setPwdEnable(true);
             property.saveToPrj(path, PrjInitDataPages, QStringLiteral("A"));
         },
         true},
        {"password text",
         [&] {
             PrjObjectProperty property;
             property.setPwd(QStringLiteral("pw"));
             property.setPwdEnable(true);
             property.saveToPrj(path, PrjInitDataPages, QStringLiteral("A"));
         },
         true},
        {"symbol", [&] { setPrjGlobalSymbol(path, QStringLiteral("S"), QStringLiteral("1")); },
         true},
        {"symbol text",
         [&] { setPrjGlobalSymbol(path, QStringLiteral("S"), QStringLiteral("VW2")); }, true},
        {"symbol reads", [&] { getPrjGlobalSymbols(path); }, false},
        {"refused symbol",
         [&] { setPrjGlobalSymbol(path, QStringLiteral("VB2"), QStringLiteral("VW4")); }, false},
        {"symbol removed", [&] { removePrjGlobalSymbol(path, QStringLiteral("S")); }, true},
        {"refused insert", [&] { insertPrjObjectChild(path, PrjInitDataPages, "A"); }, false},
        // A second page, then the first removed and added again: the order
        // changes, the set of names does not.
        {"second page", [&] { insertPrjObjectChild(path, PrjInitDataPages, "B"); }, true},
        {"delete", [&] { deletePrjObjectChild(path, PrjInitDataPages, QStringLiteral("A")); },
         true},
        {"order", [&] { insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("A")); }, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // Back-to-back changes within one millisecond must still differ.
        step.run();
        const QByteArray now = getInitDataBlkDateTimeStamp(path);
        EXPECT_EQ(now != stamp, step.changesStamp);
        // A second read gives the same stamp, so reading the stamp does not itself move it.
        EXPECT_EQ(now, getInitDataBlkDateTimeStamp(path));
        stamp = now;
    }
}

// BEGIN IMMEDIATE takes SQLite's reserved lock: other writers must wait, and readers may go on.
TEST(ServicesStore, ProjectHeldByAnotherConnectionMakesWritesFailAfterTimeout)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("1")));
    RawSqlite other;
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));

    // The store's wait is cut to 200 ms. The lower bound of 150 ms shows that the insert waited
    // for the lock instead of failing at once.
    prjSetBusyTimeout(200);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("B")));
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_EQ(prjLastError(), QStringLiteral("project is busy (locked by another process)"));
    // A transaction cannot start either, and it reports the same busy message.
    PrjStoreTransaction blocked(path);
    EXPECT_FALSE(blocked.isActive());
    EXPECT_EQ(prjLastError(), QStringLiteral("project is busy (locked by another process)"));
    // Reading goes on while the other connection only prepares its write.
    EXPECT_EQ(project.pages(), QStringList({QStringLiteral("A")}));

    ASSERT_TRUE(other.exec("ROLLBACK"));
    other.close();
    EXPECT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("B")));
    // This puts the wait back to 5000 ms, so the short timeout does not carry over into later
    // tests.
    prjSetBusyTimeout(5000);
}

// While a read scope is active, the other connection's write cannot commit. Writes from this
// process are refused with their own message, and no transaction can start. Once the scope ends,
// both kinds of write go through again.
TEST(ServicesStore, ReadScopeKeepsOtherWritersOutUntilItEnds)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("1")));
    RawSqlite other;
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(other.open(path));
    {
        const PrjStoreReadScope scope(path);
        ASSERT_TRUE(scope.isActive());
        EXPECT_EQ(project.pages(), QStringList({QStringLiteral("A")}));
        // Another process cannot commit while the scope's reads are going on.
        EXPECT_FALSE(other.exec("UPDATE meta SET value = value"));
        // Nor can this process write under its own snapshot.
        EXPECT_FALSE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("B")));
        EXPECT_EQ(prjLastError(), QStringLiteral("the project is open for reading only"));
        PrjStoreTransaction refused(path);
        EXPECT_FALSE(refused.isActive());
        EXPECT_EQ(project.pages(), QStringList({QStringLiteral("A")}));
    }
    EXPECT_TRUE(other.exec("UPDATE meta SET value = value"));
    other.close();
    EXPECT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("B")));
}

// The copy is a path the store has never opened. Because the other connection holds an exclusive
// lock, opening it waits out the whole 400 ms timeout, and at least 350 ms must pass.
TEST(ServicesStore, OpeningWaitsOnceForALockedProjectAndKeepsNoLock)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("1")));
    // A file this process has never opened, so that the store opens it here.
    const QString path = project.dir() + QStringLiteral("/copy.idp");
    ASSERT_TRUE(QFile::copy(project.path(), path));
    RawSqlite other;
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));

    // Locked by another process: the open waits out the busy timeout and
    // says why it failed.
    prjSetBusyTimeout(400);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(isPrjProject(path));
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, 350);
    EXPECT_EQ(prjLastError(), QStringLiteral("project is busy (locked by another process)"));
    prjSetBusyTimeout(5000);
    ASSERT_TRUE(other.exec("ROLLBACK"));
    other.close();

    // Once open, the project is left unlocked: another process can take it
    // for writing at once (no busy timeout on that connection).
    ASSERT_TRUE(isPrjProject(path));
    RawSqlite writer;
    ASSERT_TRUE(writer.open(path));
    EXPECT_TRUE(writer.exec("BEGIN EXCLUSIVE"));
    EXPECT_TRUE(writer.exec("COMMIT"));
    writer.close();
    EXPECT_EQ(getPrjObjectChildren(path, PrjInitDataPages), QStringList({QStringLiteral("A")}));
}

// A read scope opened inside a transaction is active and, unlike a standalone read scope, allows
// writes. Those writes are kept by the transaction's commit.
TEST(ServicesStore, ReadScopeInsideATransactionJoinsIt)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    PrjStoreTransaction transaction(path);
    ASSERT_TRUE(transaction.isActive());
    {
        const PrjStoreReadScope scope(path);
        EXPECT_TRUE(scope.isActive());
        EXPECT_TRUE(insertPrjObjectChild(path, PrjInitDataPages, QStringLiteral("A")));
    }
    EXPECT_TRUE(transaction.commit());
    EXPECT_EQ(project.pages(), QStringList({QStringLiteral("A")}));
}

// A read scope on a missing path is inactive and does not create the file.
TEST(ServicesStore, ReadScopeOnAPathThatIsNoProjectIsInactive)
{
    QTemporaryDir dir;
    const PrjStoreReadScope scope(dir.path() + QStringLiteral("/missing.idp"));
    EXPECT_FALSE(scope.isActive());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/missing.idp")));
}

// The main thread sets an error. A new thread must see an empty last error, and the main thread's
// error must survive the thread.
TEST(ServicesStore, LastErrorIsPerThread)
{
    EXPECT_FALSE(isPrjProject(QStringLiteral("/nonexistent/dir/p.idp")));
    ASSERT_FALSE(prjLastError().isEmpty());
    QString seenThere = QStringLiteral("unset");
    QThread *thread = QThread::create([&] { seenThere = prjLastError(); });
    thread->start();
    // wait returns only after the lambda has run, so reading seenThere afterwards does not race
    // with the thread.
    thread->wait();
    delete thread;
    EXPECT_TRUE(seenThere.isEmpty());
    EXPECT_FALSE(prjLastError().isEmpty());
}

#ifdef PRJ_FAULT_INJECTION
// Each step is one store write.
std::vector<std::function<void(const QString &)>> writeSteps()
{
    // The steps depend on each other in this order: B is inserted before its content and
    // properties are written, and the project's page A and symbol OLD exist for the delete and
    // remove steps.
    return {
        [](const QString &p) { insertPrjObjectChild(p, PrjInitDataPages, QStringLiteral("B")); },
        [](const QString &p) { savePrjObjectChildContent(p, PrjInitDataPages, "B", "bb"); },
        [](const QString &p) {
            PrjObjectProperty property;
            property.setPwd(QStringLiteral("pw"));
            property.setPwdEnable(true);
            property.saveToPrj(p, PrjInitDataPages, QStringLiteral("B"));
        },
        [](const QString &p) { setPrjGlobalSymbol(p, QStringLiteral("S"), QStringLiteral("VW0")); },
        [](const QString &p) { deletePrjObjectChild(p, PrjInitDataPages, QStringLiteral("A")); },
        [](const QString &p) { removePrjGlobalSymbol(p, QStringLiteral("OLD")); },
    };
}

// This sets up page A and symbol OLD, the data that the last two write steps remove. The setup is
// not checked here, because the reference run's snapshots already depend on it.
struct FaultProject {
    TempProject project;
    FaultProject()
    {
        project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1"));
        project.setSymbol(QStringLiteral("OLD"), QStringLiteral("VW2"));
    }
};

// The reference run records expected[k] as the state after k steps. For example, with n = 3 the
// property save fails, so the project must equal expected[2]: B inserted and written, with no
// password.
TEST(ServicesStoreFaults, EachFailingWriteLeavesExactlyTheEarlierOnes)
{
    const auto steps = writeSteps();
    // The states after 0, 1, ... steps, from a run without faults.
    QStringList expected;
    {
        FaultProject reference;
        expected.append(snapshot(reference.project.path()));
        for (const auto &step : steps) {
            step(reference.project.path());
            ASSERT_TRUE(prjLastError().isEmpty()) << prjLastError().toStdString();
            expected.append(snapshot(reference.project.path()));
        }
    }
    // n runs one past the six writes. That last run arms a fault that never fires, so all steps
    // must complete, exactly as in the reference run.
    for (int n = 1; n <= int(steps.size()) + 1; ++n) {
        SCOPED_TRACE(n);
        FaultProject faulty;
        const QString path = faulty.project.path();
        prjFailNthStoreWrite(n);
        int failedAt = 0;
        // The loop stops at the first step that leaves an error, so no step runs after the failing
        // write.
        for (size_t i = 0; i < steps.size() && failedAt == 0; ++i) {
            steps[i](path);
            if (!prjLastError().isEmpty())
                failedAt = int(i) + 1;
        }
        // The count covers the writes made since arming. The setup's own writes are not in it,
        // since the expected count equals n.
        const int writes = prjStoreWriteCount();
        // The fault is disarmed before the snapshot and before the next iteration's setup, so only
        // the steps are ever failed.
        prjFailNthStoreWrite(0);
        if (n > int(steps.size())) {
            EXPECT_EQ(failedAt, 0);
            EXPECT_EQ(writes, int(steps.size()));
            EXPECT_EQ(snapshot(path), expected.last());
            continue;
        }
        EXPECT_EQ(failedAt, n);
        EXPECT_EQ(writes, n);
        EXPECT_EQ(snapshot(path), expected[n - 1]);
    }
}

// The steps plus the commit make seven writes. Failing any of writes 1 to 7 must make commit fail
// and leave the initial state; n = 8 fires no fault, commits and must give the complete state,
// which ends the loop.
TEST(ServicesStoreFaults, AnyFailingWriteOrCommitRollsTheTransactionBack)
{
    const auto steps = writeSteps();
    QString complete;
    {
        FaultProject reference;
        for (const auto &step : steps)
            step(reference.project.path());
        complete = snapshot(reference.project.path());
    }
    bool succeeded = false;
    for (int n = 1; !succeeded; ++n) {
        SCOPED_TRACE(n);
        // This bound stops the loop at n = 8 if a commit never succeeds.
        ASSERT_LE(n, int(steps.size()) + 2);
        FaultProject faulty;
        const QString path = faulty.project.path();
        const QString initial = snapshot(path);
        bool committed;
        {
            // The fault is armed before the transaction begins, yet the expected count is only the
            // steps plus the commit, so beginning the transaction is not a counted write.
            prjFailNthStoreWrite(n);
            PrjStoreTransaction transaction(path);
            ASSERT_TRUE(transaction.isActive());
            for (const auto &step : steps)
                step(path);
            committed = transaction.commit();
        }
        const int writes = prjStoreWriteCount();
        prjFailNthStoreWrite(0);
        // Every step and the commit are writes: n up to steps + 1 hits one.
        EXPECT_EQ(writes, int(steps.size()) + 1);
        EXPECT_EQ(committed, n > int(steps.size()) + 1);
        EXPECT_EQ(snapshot(path), committed ? complete : initial);
        succeeded = committed;
    }
}
#endif

} // namespace
