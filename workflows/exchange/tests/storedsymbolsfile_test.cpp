// The symbols file of an export made from the table's bytes: the same bytes
// as the file made from the symbols' texts, and the symbols that an import
// might refuse handed out for the warnings, whatever the table holds (bytes
// that are not UTF-8, names of address form or not usable on a page line,
// blank texts, which only another tool can store).
#include "workflows/exchange/projectexport.h"
#include "workflows/exchange/storedsymbolsfile.h"

#include "rawsqlite.h"
#include "testproject.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredSymbolsFile, IsTheFileOfTheSymbolsTexts)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    {
        RawSqlite raw;
        ASSERT_TRUE(raw.isValid() && raw.open(project.path()));
        ASSERT_TRUE(raw.exec(
            "INSERT INTO symbols(name, text, comment) VALUES "
            "('Plain', 'VW4', 'motor speed'), ('Quoted', '''A,B''', 'say \"hi\", then go'), "
            "('Lines', '1', 'two' || char(10) || 'lines' || char(13)), "
            "('Blanks', '2', ' padded' || char(9)), "
            "('Umlaut', '3', 'Gr' || char(252) || char(223) || 'e' || char(160)), "
            "('Bad', '4', CAST(x'41ff2c42' AS TEXT)), "
            "('vw12', '5', 'address form'), ('Vb7x', '6', 'a plain name'), "
            "('9x', '7', 'not usable'), ('Blank', ' ' || char(9), ''), "
            "('NoBreak', char(160), ''), ('Ideo' || char(26481), '8', ''), "
            "('_under_1', '9', '')"));
    }
    initdat::StoredSymbolsFile file;
    ASSERT_TRUE(initdat::readStoredSymbolsFile(project.path(), &file));
    bool ok = false;
    const QList<PrjSymbolEntry> symbols = getPrjGlobalSymbols(project.path(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(file.csv.toHex().toStdString(), initdat::symbolsCsv(symbols).toHex().toStdString());
    QStringList unusual;
    for (const PrjSymbolEntry &symbol : file.unusual)
        unusual.append(symbol.name + QLatin1Char('=') + symbol.text);
    EXPECT_EQ(unusual, QStringList({QStringLiteral("9x=7"), QStringLiteral("Blank= \t"),
                                    QStringLiteral("Ideo\u6771=8"),
                                    QStringLiteral("NoBreak=\u00a0"), QStringLiteral("vw12=5")}));
}

TEST(StoredSymbolsFile, UnreadableProjectFails)
{
    initdat::StoredSymbolsFile file;
    EXPECT_FALSE(initdat::readStoredSymbolsFile(QStringLiteral("/nonexistent/p.idp"), &file));
}

} // namespace
