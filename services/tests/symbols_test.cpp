// Global symbols (stored table and the shared in-memory operator), PLC types
// and the message list.
#include "rawsqlite.h"
#include "testproject.h"

#include <errorshowlistwidget.h>
#include <plctypes.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Symbols written one at a time are stored by name, so a second write to the same name replaces
// its text instead of adding a row. Refused writes return false and leave a message in
// prjLastError. Reads come back sorted by name: Name is read before Speed although Speed was
// written first.
TEST(ServicesSymbols, StoredTableAddsReplacesAndRemoves)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    EXPECT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("Speed"), QStringLiteral("VW4"),
                                   QStringLiteral("motor speed")));
    EXPECT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("Name"), QStringLiteral("'AB'")));
    // Same name again, so the table still holds two symbols, and Speed now reads VW6 rather than
    // VW4.
    EXPECT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("Speed"), QStringLiteral("VW6")));

    // An empty name is refused, and the refusal must leave a message for the caller to show.
    EXPECT_FALSE(setPrjGlobalSymbol(path, QString(), QStringLiteral("VW0")));
    EXPECT_FALSE(prjLastError().isEmpty());
    EXPECT_FALSE(setPrjGlobalSymbol(path, QStringLiteral("X"), QString()));
    // Removing a name that is not stored fails rather than doing nothing, and the message quotes
    // the name it looked for.
    EXPECT_FALSE(removePrjGlobalSymbol(path, QStringLiteral("missing")));
    EXPECT_EQ(prjLastError(), QStringLiteral("there is no symbol named \"missing\""));

    bool ok = false;
    // ok reports whether the read itself succeeded, apart from how many symbols came back.
    QList<PrjSymbolEntry> symbols = getPrjGlobalSymbols(path, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols[0].name, QStringLiteral("Name"));
    EXPECT_EQ(symbols[0].text, QStringLiteral("'AB'"));
    EXPECT_EQ(symbols[1].name, QStringLiteral("Speed"));
    EXPECT_EQ(symbols[1].text, QStringLiteral("VW6"));
    // Replaced without a comment, the symbol keeps its comment; an empty
    // comment clears it.
    EXPECT_EQ(symbols[1].comment, QStringLiteral("motor speed"));
    EXPECT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("Speed"), QStringLiteral("VW6"),
                                   QStringLiteral("")));
    // Index 1 is still Speed because reads are ordered by name.
    EXPECT_TRUE(getPrjGlobalSymbols(path).at(1).comment.isEmpty());

    EXPECT_TRUE(removePrjGlobalSymbol(path, QStringLiteral("Name")));
    symbols = getPrjGlobalSymbols(path, &ok);
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols[0].name, QStringLiteral("Speed"));
}

// A page line looks a name up before it reads it as an address, so a symbol
// named like an address would move that address's values elsewhere.
// The whole table replaced in one write: exactly the given symbols after
// it, and nothing changed when one of them would be refused.
TEST(ServicesSymbols, ReplacingTheTableIsAllOrNothing)
{
    // The table is seeded with one commented symbol, so each refused replace below can be checked
    // against a non-empty table rather than an empty one.
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    ASSERT_TRUE(setPrjGlobalSymbol(path, QStringLiteral("Old"), QStringLiteral("VB0"),
                                   QStringLiteral("kept?")));
    // Each symbol is rendered as name=text/comment in read order, so a whole table compares as one
    // string list.
    const auto names = [&path]() {
        QStringList list;
        for (const PrjSymbolEntry &symbol : getPrjGlobalSymbols(path))
            list.append(symbol.name + QLatin1Char('=') + symbol.text + QLatin1Char('/') +
                        symbol.comment);
        return list;
    };
    const QStringList before = names();
    // In the address-form case A is valid and only the second entry is refused; the unchanged
    // snapshot shows that A was not written either. Each case gives the exact message expected.
    const struct {
        const char *what;
        QList<PrjSymbolEntry> symbols;
        const char *error;
    } refused[] = {
        {"address form",
         {{QStringLiteral("A"), QStringLiteral("1"), QString()},
          {QStringLiteral("VW2"), QStringLiteral("2"), QString()}},
         "\"VW2\" has the form of a V address and cannot be a symbol name"},
        {"no text",
         {{QStringLiteral("A"), QString(), QString()}},
         "a symbol needs a name and a text"},
        {"name twice",
         {{QStringLiteral("A"), QStringLiteral("1"), QString()},
          {QStringLiteral("A"), QStringLiteral("2"), QString()}},
         "a symbol name comes twice"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(replacePrjGlobalSymbols(path, c.symbols));
        EXPECT_EQ(prjLastError().toStdString(), c.error);
        // The table is compared with the snapshot after every refusal, so no case may write any
        // symbol.
        EXPECT_EQ(names(), before);
    }
    // Old is not named here, so after this call it must be gone. The read order is Limit before
    // Speed, and the null comment of Limit reads back as nothing after the slash.
    ASSERT_TRUE(replacePrjGlobalSymbols(
        path, {{QStringLiteral("Speed"), QStringLiteral("VW4"), QStringLiteral("rpm")},
               {QStringLiteral("Limit"), QStringLiteral("100"), QString()}}));
    EXPECT_EQ(names(),
              QStringList({QStringLiteral("Limit=100/"), QStringLiteral("Speed=VW4/rpm")}));
    // An empty list is a valid replacement and clears the table.
    ASSERT_TRUE(replacePrjGlobalSymbols(path, {}));
    EXPECT_TRUE(names().isEmpty());
}

// Many symbols in any order, non-ASCII texts among them, are stored whole;
// later lists with a few symbols gone, changed or added, or with most of
// them changed, leave exactly those lists; a name twice far into a list
// still leaves the table as it was.
TEST(ServicesSymbols, LargeTablesAreReplacedWhole)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    // The rendered list is sorted, so these comparisons do not depend on the order the store
    // returns or the order the list was given in.
    const auto describe = [](const QList<PrjSymbolEntry> &symbols) {
        QStringList list;
        for (const PrjSymbolEntry &symbol : symbols)
            list.append(symbol.name + QLatin1Char('=') + symbol.text + QLatin1Char('/') +
                        symbol.comment);
        list.sort();
        return list;
    };
    QList<PrjSymbolEntry> symbols;
    // i counts down from 999 to 0, so the list is handed over in descending name order.
    for (int i = 1000; i-- > 0;) {
        // Names are zero-padded to four digits: i=7 gives S0007.
        const QString name = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
        // Every third symbol gets a quoted non-ASCII text, for example i=3 gives 'Ä3'; the rest
        // get the number, for example i=4 gives 4.
        const QString text = i % 3 == 0 ? QStringLiteral("'\u00c4%1'").arg(i) : QString::number(i);
        const QString comment =
            i % 2 == 0 ? QString() : QStringLiteral("Gr\u00fc\u00dfe, %1").arg(i);
        symbols.append({name, text, comment});
    }
    // On failure the stored message is printed with the assertion.
    ASSERT_TRUE(replacePrjGlobalSymbols(path, symbols)) << prjLastError().toStdString();
    EXPECT_EQ(describe(getPrjGlobalSymbols(path)), describe(symbols));

    QList<PrjSymbolEntry> edited;
    // i is the position in the list, not the number in the name: position 0 holds S0999.
    for (int i = 0; i < symbols.size(); ++i) {
        PrjSymbolEntry symbol = symbols.at(i);
        // One position in ten is dropped (3, 13, 23, and so on), leaving 900 of the 1000.
        if (i % 10 == 3)
            continue;
        if (i % 7 == 1)
            symbol.comment = QStringLiteral("changed %1").arg(i);
        // Some texts turn into addresses: position 2 gets VW4.
        if (i % 11 == 2)
            symbol.text = QStringLiteral("VW%1").arg(2 * i);
        edited.append(symbol);
    }
    edited.append({QStringLiteral("Added"), QStringLiteral("7"), QStringLiteral("new")});
    // A_first is added last but sorts first by name, so an append in the list is not tied to an
    // append in name order.
    edited.append({QStringLiteral("A_first"), QStringLiteral("1"), QString()});
    ASSERT_TRUE(replacePrjGlobalSymbols(path, edited)) << prjLastError().toStdString();
    EXPECT_EQ(describe(getPrjGlobalSymbols(path)), describe(edited));

    // Every comment changes, including the null ones, which become "!". This is the replace where
    // most symbols differ from the table.
    for (PrjSymbolEntry &symbol : edited)
        symbol.comment += QLatin1Char('!');
    ASSERT_TRUE(replacePrjGlobalSymbols(path, edited)) << prjLastError().toStdString();
    const QStringList expected = describe(edited);
    EXPECT_EQ(describe(getPrjGlobalSymbols(path)), expected);

    QList<PrjSymbolEntry> twice = edited;
    // edited holds 902 entries, so both positions exist, and the duplicate sits 400 entries after
    // its first use.
    twice[700].name = twice.at(300).name;
    EXPECT_FALSE(replacePrjGlobalSymbols(path, twice));
    EXPECT_EQ(prjLastError(), QStringLiteral("a symbol name comes twice"));
    EXPECT_EQ(describe(getPrjGlobalSymbols(path)), expected);
}

// What an import asks before it rewrites the table: the same symbols in
// any order are equal, a null comment is an empty one, and any symbol
// added, removed or changed makes them differ.
TEST(ServicesSymbols, ComparesTheTableWithAList)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    bool equal = false;
    // An empty table against an empty list counts as equal; the call's own result reports only
    // whether the comparison could be made.
    ASSERT_TRUE(comparePrjGlobalSymbols(path, {}, &equal));
    EXPECT_TRUE(equal);
    QList<PrjSymbolEntry> table;
    // This builds 300 symbols, N0 to N299 with text VW(2i). Every fourth one keeps a null comment
    // (i=0, 4, and so on); the others get a non-ASCII comment such as "cé 1".
    for (int i = 0; i < 300; ++i) {
        table.append({QStringLiteral("N%1").arg(i), QStringLiteral("VW%1").arg(2 * i),
                      i % 4 == 0 ? QString() : QStringLiteral("cé %1").arg(i)});
    }
    ASSERT_TRUE(replacePrjGlobalSymbols(path, table));
    ASSERT_TRUE(comparePrjGlobalSymbols(path, {}, &equal));
    EXPECT_FALSE(equal);

    QList<PrjSymbolEntry> reversed;
    // Prepending reverses the order, so table[0] ends up last.
    for (const PrjSymbolEntry &symbol : table)
        reversed.prepend(symbol);
    // table[0], last here, has a null comment: empty is the same.
    reversed.last().comment = QStringLiteral("");
    // Each case copies the stored table and applies a single edit, so any difference the
    // comparison finds comes from that one edit.
    const auto changed = [&table](const std::function<void(QList<PrjSymbolEntry> &)> &change) {
        QList<PrjSymbolEntry> list = table;
        change(list);
        return list;
    };
    const struct {
        const char *what;
        QList<PrjSymbolEntry> symbols;
        bool equal;
    } cases[] = {
        {"same list", table, true},
        {"other order", changed([&](QList<PrjSymbolEntry> &l) { l = reversed; }), true},
        {"null comment as empty", changed([](QList<PrjSymbolEntry> &l) { l[0].comment = ""; }),
         true},
        {"one comment", changed([](QList<PrjSymbolEntry> &l) { l[299].comment += "!"; }), false},
        {"one text", changed([](QList<PrjSymbolEntry> &l) { l[150].text = "VW1"; }), false},
        {"one name", changed([](QList<PrjSymbolEntry> &l) { l[150].name += "x"; }), false},
        {"one removed", changed([](QList<PrjSymbolEntry> &l) { l.removeAt(42); }), false},
        {"one added", changed([](QList<PrjSymbolEntry> &l) {
             // Z sorts after every N name, so this is an addition at the end of name order.
             l.append({"Z", "1", ""});
         }),
         false},
        {"one added first", changed([](QList<PrjSymbolEntry> &l) {
             // A sorts before every N name, so an addition at the front must be detected too.
             l.append({"A", "1", ""});
         }),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // equal is preset to the opposite of the expected answer, so a call that never wrote it
        // fails the check.
        equal = !c.equal;
        ASSERT_TRUE(comparePrjGlobalSymbols(path, c.symbols, &equal));
        EXPECT_EQ(equal, c.equal);
    }
}

// Stored bytes that are not UTF-8 read back with U+FFFD in their place; the
// comparison takes the texts as they read back, as a read of the table does.
TEST(ServicesSymbols, ComparesStoredBytesThatAreNotUtf8AsTheyReadBack)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString path = project.path();
    {
        // RawSqlite writes straight into the symbols table, around the checks of the symbol
        // functions; the block keeps the raw handle to this insert only.
        RawSqlite raw;
        ASSERT_TRUE(raw.isValid() && raw.open(path));
        // A's comment goes in as raw bytes cast to TEXT rather than as encoded text. B gets an
        // empty comment.
        ASSERT_TRUE(raw.exec("INSERT INTO symbols(name, text, comment) VALUES "
                             "('A', '1', CAST(x'41ff42' AS TEXT)), ('B', '2', '')"));
    }
    const QList<PrjSymbolEntry> read = getPrjGlobalSymbols(path);
    ASSERT_EQ(read.size(), 2);
    bool equal = false;
    // The list just read is given back unchanged, so it must compare equal whatever its comment
    // decoded to.
    ASSERT_TRUE(comparePrjGlobalSymbols(path, read, &equal));
    EXPECT_TRUE(equal);
    QList<PrjSymbolEntry> other = read;
    // Position 1 is B because reads are ordered by name; only its text changes.
    other[1].text = QStringLiteral("3");
    ASSERT_TRUE(comparePrjGlobalSymbols(path, other, &equal));
    EXPECT_FALSE(equal);
}

// The symbols of a list as the bytes an import hands over.
PrjSymbolTable tableOf(const QList<PrjSymbolEntry> &symbols)
{
    PrjSymbolTable table;
    // Each field is encoded to UTF-8 and passed as a pointer with a byte count, not as a
    // terminated string.
    for (const PrjSymbolEntry &symbol : symbols) {
        const QByteArray name = symbol.name.toUtf8();
        const QByteArray text = symbol.text.toUtf8();
        const QByteArray comment = symbol.comment.toUtf8();
        table.append(name.constData(), name.size(), text.constData(), text.size(),
                     comment.constData(), comment.size());
    }
    return table;
}

// Symbols given as bytes are checked, stored and compared as their texts
// are: the same refusals with the same messages (a non-ASCII name of
// address form among them), the same table left, the same answer of the
// comparison; and the table reads back through the byte visitor as stored.
TEST(ServicesSymbols, TableOfBytesActsAsTheList)
{
    // One project is fed lists and the other is fed the same symbols as bytes. Both go through the
    // same cases in the same order, so their tables must stay identical throughout.
    TempProject byList;
    TempProject byBytes;
    ASSERT_TRUE(byList.isValid() && byBytes.isValid());
    const auto stored = [](const QString &path) {
        QStringList list;
        // The visitor hands each field over as a pointer with a size, in the store's read order.
        // Both projects are read the same way, so the lists compare without sorting.
        const bool read = visitPrjGlobalSymbolsUtf8(path, [&list](const PrjSymbolUtf8 &symbol) {
            list.append(QString::fromUtf8(symbol.name, symbol.nameSize) + QLatin1Char('=') +
                        QString::fromUtf8(symbol.text, symbol.textSize) + QLatin1Char('/') +
                        QString::fromUtf8(symbol.comment, symbol.commentSize));
        });
        EXPECT_TRUE(read);
        return list;
    };
    // The base list covers a comment with a comma and quotes, a non-ASCII name, a non-ASCII text,
    // and vd12x. vd12x begins like an address but ends in a letter, so it is accepted.
    const QList<PrjSymbolEntry> base = {
        {QStringLiteral("Speed"), QStringLiteral("VW4"), QStringLiteral("rpm, \"max\"")},
        {QStringLiteral("Limit"), QStringLiteral("100"), QString()},
        {QStringLiteral("名称"), QStringLiteral("'Ä'"), QStringLiteral("é")},
        {QStringLiteral("vd12x"), QStringLiteral("1"), QString()},
    };
    // Cases run in order and each one meets the table left by the case before. "unchanged" must
    // compare equal to the first table, and a refused case leaves the earlier table for the next
    // one.
    const struct {
        const char *what;
        QList<PrjSymbolEntry> symbols;
    } cases[] = {
        {"first table", base},
        {"unchanged", base},
        {"one comment changed",
         {base[0], base[1], {base[2].name, base[2].text, QStringLiteral("neu")}, base[3]}},
        {"address form", {base[0], {QStringLiteral("vD12"), QStringLiteral("1"), QString()}}},
        {"address form with other digits",
         {{QStringLiteral("VB١٢"), QStringLiteral("1"), QString()}}},
        {"no name", {{QString(), QStringLiteral("1"), QString()}}},
        {"no text", {{QStringLiteral("A"), QString(), QString()}}},
        {"name twice", {base[1], base[0], base[1]}},
        {"one gone", {base[3], base[0]}},
        {"empty", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PrjSymbolTable table = tableOf(c.symbols);
        bool listEqual = false;
        // The two flags start different, so the equality check below fails if either call leaves
        // its flag unwritten.
        bool bytesEqual = true;
        // The comparison runs before the replace, so it is made against the table left by the
        // previous case.
        ASSERT_TRUE(comparePrjGlobalSymbols(byList.path(), c.symbols, &listEqual));
        ASSERT_TRUE(comparePrjGlobalSymbolTable(byBytes.path(), table, &bytesEqual));
        EXPECT_EQ(bytesEqual, listEqual);
        const bool listDone = replacePrjGlobalSymbols(byList.path(), c.symbols);
        // The list call's message is saved before the byte call runs, so the two messages can be
        // compared.
        const QString listError = prjLastError();
        const bool bytesDone = replacePrjGlobalSymbolTable(byBytes.path(), table);
        EXPECT_EQ(bytesDone, listDone);
        EXPECT_EQ(prjLastError(), listError);
        EXPECT_EQ(stored(byBytes.path()), stored(byList.path()));
    }
    // Position 2 is the non-ASCII name, so converting the bytes back to entries must restore it
    // exactly.
    EXPECT_EQ(tableOf(base).toEntries().at(2).name, base[2].name);
}

// From these cases, a name is refused when it is V, then B, W or D in either case, then only
// digits. There is no limit on the number's size (VB65535, VW99999). A missing number, an extra
// character, another letter or a leading character keeps the name allowed.
TEST(ServicesSymbols, NamesOfAddressFormAreRefused)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const struct {
        const char *name;
        bool refused;
    } cases[] = {
        {"VB7", true},     {"vw12", true},  {"Vd0", true},   {"VB65535", true},
        {"VW99999", true}, {"VB", false},   {"VB7x", false}, {"VX7", false},
        {"V7", false},     {"xVB7", false}, {"VB_7", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(isPrjAddressFormName(name), c.refused);
        // Refused names fail to store; the others store with text VW100.
        EXPECT_EQ(setPrjGlobalSymbol(project.path(), name, QStringLiteral("VW100")), !c.refused);
        if (c.refused) {
            EXPECT_EQ(prjLastError(),
                      QStringLiteral("\"%1\" has the form of a V address and cannot be a symbol "
                                     "name")
                          .arg(name));
        }
    }
    // The six names in the table with refused false are the ones stored.
    EXPECT_EQ(getPrjGlobalSymbols(project.path()).size(), 6);
}

TEST(ServicesSymbols, OperatorLooksUpExactNames)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VW4")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Text"), QStringLiteral("'AB'")));

    // Instances are requested with an owner key and a project path; the symbols are the ones the
    // project held at this call.
    PrjSymbolOperator *op = PrjSymbolOperator::getInstance(QStringLiteral("test"), project.path());
    ASSERT_NE(op, nullptr);
    const struct {
        const char *token;
        int answer;
        const char *text;
    } cases[] = {
        {"Speed", 9, "VW4"}, {"Text", 9, "'AB'"}, {"speed", 0, ""},
        {"Speed ", 0, ""},   {"VW4", 0, ""},      {"", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token);
        QString token = QString::fromUtf8(c.token);
        int n = 0;
        Symbol symbol;
        EXPECT_EQ(op->specStrIsSymNameOrAddr(token, n, symbol), c.answer);
        EXPECT_EQ(symbol.text, QString::fromUtf8(c.text));
        // The lookup must not rewrite the token it was given.
        EXPECT_EQ(token, QString::fromUtf8(c.token));
    }
    // Each getInstance is paired with a releaseInstance under the same owner.
    PrjSymbolOperator::releaseInstance(QStringLiteral("test"), op);
}

TEST(ServicesSymbols, OperatorIsSharedUntilTheLastRelease)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    ASSERT_TRUE(project.setSymbol(QStringLiteral("A"), QStringLiteral("VB0")));
    const QString owner = QStringLiteral("InitDatBlkCompiler");

    PrjSymbolOperator *first = PrjSymbolOperator::getInstance(owner, project.path());
    // The same owner and path give the same object, not a second copy.
    PrjSymbolOperator *second = PrjSymbolOperator::getInstance(owner, project.path());
    EXPECT_EQ(first, second);
    // Loaded once: a symbol added while the table is held is not seen...
    ASSERT_TRUE(project.setSymbol(QStringLiteral("B"), QStringLiteral("VB1")));
    QString name = QStringLiteral("B");
    int n = 0;
    Symbol symbol;
    EXPECT_EQ(first->specStrIsSymNameOrAddr(name, n, symbol), 0);
    // After one release, second is still usable, because one hold remains.
    PrjSymbolOperator::releaseInstance(owner, first);
    EXPECT_EQ(second->specStrIsSymNameOrAddr(name, n, symbol), 0);
    PrjSymbolOperator::releaseInstance(owner, second);

    // ...but after the last release the next instance reads the project again.
    PrjSymbolOperator *fresh = PrjSymbolOperator::getInstance(owner, project.path());
    // Here the answer is 9 and the text is VB1, so B is found only once every earlier hold has
    // been released.
    EXPECT_EQ(fresh->specStrIsSymNameOrAddr(name, n, symbol), 9);
    EXPECT_EQ(symbol.text, QStringLiteral("VB1"));
    PrjSymbolOperator::releaseInstance(owner, fresh);
}

TEST(ServicesSymbols, UnreadableProjectGivesAnEmptyTable)
{
    // The path does not exist, yet an instance is still handed out; it simply finds no symbols.
    PrjSymbolOperator *op =
        PrjSymbolOperator::getInstance(QStringLiteral("t"), QStringLiteral("/no/such/project.idp"));
    ASSERT_NE(op, nullptr);
    QString name = QStringLiteral("A");
    int n = 0;
    Symbol symbol;
    EXPECT_EQ(op->specStrIsSymNameOrAddr(name, n, symbol), 0);
    PrjSymbolOperator::releaseInstance(QStringLiteral("t"), op);
}

TEST(ServicesSymbols, InMemoryTableForHostsWithoutProject)
{
    // This constructor takes its symbols as name and text pairs and reads no project; setSymbol
    // adds to the same in-memory table.
    PrjSymbolOperator op({{QStringLiteral("X"), QStringLiteral("VD8")}});
    op.setSymbol(QStringLiteral("Y"), QStringLiteral("100"));
    int n = 0;
    for (const auto &pair : {std::make_pair("X", "VD8"), std::make_pair("Y", "100")}) {
        QString name = QString::fromLatin1(pair.first);
        Symbol symbol;
        EXPECT_EQ(op.specStrIsSymNameOrAddr(name, n, symbol), 9);
        EXPECT_EQ(symbol.text, QString::fromLatin1(pair.second));
    }
    // Releasing a table that was not handed out leaves it alone; releasing
    // none does nothing.
    PrjSymbolOperator::releaseInstance(QStringLiteral("t"), &op);
    PrjSymbolOperator::releaseInstance(QStringLiteral("t"), nullptr);
    QString name = QStringLiteral("X");
    Symbol symbol;
    // The table given to releaseInstance is still usable and still holds X.
    EXPECT_EQ(op.specStrIsSymNameOrAddr(name, n, symbol), 9);
}

TEST(ServicesPlcTypes, VMemorySizes)
{
    const struct {
        const char *type;
        const char *version;
        const char *area;
        unsigned int bytes;
    } cases[] = {
        {"BASIC", "", "V", 2048},
        {"basic", "7", "V", 2048},
        {"STANDARD", "1", "V", 10240},
        {"EXTENDED", "1", "V", 20480},
        {"LARGE", "1", "V", 65536},
        {"GENERIC", "100", "V", 100},
        {"generic", "65536", "V", 65536},
        {"GENERIC", "4294967295", "V", 4294967295u},
        {"GENERIC", "4294967296", "V", 0},
        {"GENERIC", "0", "V", 0},
        {"GENERIC", "", "V", 0},
        {"GENERIC", "1e3", "V", 0},
        {"GENERIC", "-5", "V", 0},
        {"GENERIC", "+5", "V", 0},
        {"GENERIC", "16#10", "V", 0},
        {"GENERIC", "100", "M", 0},
        {"BASIC", "1", "I", 0},
        {"UNKNOWN", "100", "V", 0},
        {"", "", "V", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.version + "/" + c.area);
        EXPECT_EQ(getPlcAddrRange(QString::fromLatin1(c.type), QString::fromLatin1(c.version),
                                  QString::fromLatin1(c.area)),
                  c.bytes);
    }
    // Every known type other than GENERIC has a V size even with no version. GENERIC is skipped
    // because an empty version gives it 0.
    for (const QString &type : knownPlcTypes()) {
        if (type == QLatin1String("GENERIC"))
            continue;
        EXPECT_GT(getPlcAddrRange(type, QString(), QStringLiteral("V")), 0u) << type.toStdString();
    }
    EXPECT_TRUE(knownPlcTypes().contains(QStringLiteral("GENERIC")));
}

TEST(ServicesErrorList, KeepsEntriesInOrder)
{
    ErrorShowListWidget list;
    list.append(QStringLiteral("first"));
    // appendErrStrInitDat stores the message together with the project path, page name and line it
    // points to, and marks the entry as a page line; plain append does not.
    list.appendErrStrInitDat(QStringLiteral("ERROR 2770"), QStringLiteral("/p.idp"),
                             QStringLiteral("DATA1"), 7);
    list.append(QStringLiteral("Block Size = 0 (bytes), 1 errors."));
    ASSERT_EQ(list.count(), 3);
    // Messages come back in the order they were added, whichever call added them.
    EXPECT_EQ(list.messages(), QStringList({QStringLiteral("first"), QStringLiteral("ERROR 2770"),
                                            QStringLiteral("Block Size = 0 (bytes), 1 errors.")}));
    EXPECT_FALSE(list.entries()[0].isPageLine);
    const ErrorShowListWidget::Entry &entry = list.entries()[1];
    EXPECT_TRUE(entry.isPageLine);
    EXPECT_EQ(entry.projectPath, QStringLiteral("/p.idp"));
    EXPECT_EQ(entry.pageName, QStringLiteral("DATA1"));
    EXPECT_EQ(entry.line, 7);
    // clear removes the entries of both kinds.
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

} // namespace
