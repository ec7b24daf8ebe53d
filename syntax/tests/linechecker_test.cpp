// The line checker: comment, split, address or symbol first, then values or
// symbols standing for values; the result code and the token list it leaves.
#include "compiler/initdatblkcompiler.h"
#include "syntax/tokenpatterns.h"

#include <prjsymboloperator.h>

#include <QRandomGenerator>
#include <QRegExp>

#include <gtest/gtest.h>

struct InitDatBlkCompilerTestAccess {
    static int checkLine(PrjSymbolOperator *symbols, int vAreaSize, const QString &line,
                         QStringList &tokens)
    {
        InitDatBlkCompiler compiler;
        compiler.symbolOperator = symbols;
        compiler.vAreaSize = vAreaSize;
        const int result = compiler.checkLine(line, tokens);
        // The destructor hands a non-null operator back to the symbol
        // services; this one belongs to the test.
        compiler.symbolOperator = nullptr;
        return result;
    }
};

namespace {

const QStringList untouched = {QStringLiteral("untouched")};

struct LineCase {
    QString line;
    int result;
    QStringList tokens; // the whole list afterwards, on success and on failure
};

class LineChecker : public ::testing::Test
{
protected:
    PrjSymbolOperator symbols{QHash<QString, QString>{
        {QStringLiteral("Speed"), QStringLiteral("VW4")},
        {QStringLiteral("Limit"), QStringLiteral("100")},
        {QStringLiteral("Home"), QStringLiteral("VB1")},
        {QStringLiteral("Big"), QStringLiteral("70000")},
        {QStringLiteral("Name"), QStringLiteral("'ab'")},
        {QStringLiteral("Greeting"), QStringLiteral("\"h$0ai\"")},
        {QStringLiteral("Far"), QStringLiteral("VB100")},
        {QStringLiteral("VB3"), QStringLiteral("VD8")}, // a symbol shadows an address
        {QString::fromUtf8("\xe9\x80\x9f\xe5\xba\xa6"), QStringLiteral("VB9")}, // CJK name
    }};

    void run(const LineCase &c, PrjSymbolOperator *ops)
    {
        SCOPED_TRACE(c.line.toStdString());
        QStringList tokens = untouched;
        EXPECT_EQ(InitDatBlkCompilerTestAccess::checkLine(ops, 100, c.line, tokens), c.result);
        EXPECT_EQ(tokens, c.tokens);
    }
};

TEST_F(LineChecker, Lines)
{
    const LineCase cases[] = {
        // Lines without data leave the list as it was.
        {"", 0, untouched},
        {"// only a comment", 0, untouched},
        {"   \t  ", 0, untouched},
        {" , ,", 0, {}},
        {"\r", 0, untouched},
        // Good lines.
        {"VB0 1, 2,3 // bytes", 0, {"VB0", "1", "2", "3"}},
        {"VB0", 0, {"VB0"}},
        {"VB0:start 1", 0, {"VB0", "1"}},
        {"Speed 7", 0, {"VW4", "7"}},
        {"VW0 Limit", 0, {"VW0", "100"}},
        {"VW0 Limit:max", 0, {"VW0", "100"}},
        {"VB0 Name Greeting", 0, {"VB0", "'ab'", "\"h$Ni\""}},
        {"VB3 1.5", 0, {"VD8", "1.5"}},
        {"\xe9\x80\x9f\xe5\xba\xa6 1", 0, {"VB9", "1"}},
        {"vw10 16#FF 2#1010 -5", 0, {"vw10", "16#FF", "2#1010", "-5"}},
        {"VD0 INF -INF 1e5 -2.0E-4", 0, {"VD0", "INF", "-INF", "1e5", "-2.0E-4"}},
        {"VB0 1 , , 2", 0, {"VB0", "1", "2"}},
        {"VB0\t1", 0, {"VB0", "1"}},
        {"VB0 1\r", 0, {"VB0", "1"}},
        {"VB0 \"a, b\" 'c d' // x", 0, {"VB0", "\"a, b\"", "'c d'"}},
        {"VB0 \"$41$6c // x\"", 0, {"VB0", "\"Al // x\""}},
        {"VB0 \"a$\"//b\"", 0, {"VB0", "\"a$\"//b\""}},
        {"VB0 '$l'", 0, {"VB0", "'$N'"}},
        // The first token fails.
        {"foo 1", -3, {"foo", "1"}},
        {"100 1", -1, {"100", "1"}},
        {"'x' 1", -1, {"'x'", "1"}},
        {":VB0 1", -1, {":VB0", "1"}},
        {"VB 1", -1, {"VB", "1"}},
        {"VBX 1", -1, {"VBX", "1"}},
        {"VB100 1", -4, {"VB100", "1"}},
        {"Far 1", -4, {"Far", "1"}},
        {"Limit 1", -3, {"Limit", "1"}}, // a symbol for a value is no address
        {"VB-1 1", -1, {"VB-1", "1"}},
        // A middle token fails; those before it are stored already.
        {"VW0:a 1 Home 2", -1, {"VW0", "1", "Home", "2"}},
        {"VW0 1 foo 2", -2, {"VW0", "1", "foo", "2"}},
        {"VB0 1 inf 2", -2, {"VB0", "1", "inf", "2"}},
        {"VB0 1 1.5.2 2", -1, {"VB0", "1", "1.5.2", "2"}},
        {"VB0 1 Big 2", -5, {"VB0", "1", "Big", "2"}},
        {"VB0 '$l' \"it's\" 2", -1, {"VB0", "'$N'", "\"it's\"", "2"}},
        {"VB0 Name:x 300 1", -5, {"VB0", "'ab'", "300", "1"}},
        {"VB0 1 :x 2", -1, {"VB0", "1", ":x", "2"}},
        // The last token fails.
        {"VW0 1 'A'", -5, {"VW0", "1", "'A'"}},
        {"VD0 1 'ABC'", -5, {"VD0", "1", "'ABC'"}},
        {"VB0 1 \"" + QString(256, QLatin1Char('a')) + "\"",
         -6,
         {"VB0", "1", "\"" + QString(256, QLatin1Char('a')) + "\""}},
        {"VB0 1 \"a", -1, {"VB0", "1", "\"a"}},
        {"VB0 1 16#", -1, {"VB0", "1", "16#"}},
        {"VB0 1 2#12", -1, {"VB0", "1", "2#12"}},
        {"VB0 1 +-1", -1, {"VB0", "1", "+-1"}},
        {"VB0 1 1.", -1, {"VB0", "1", "1."}},
        {"VB0 1 .5", -1, {"VB0", "1", ".5"}},
        {"VB0 1 Speed", -1, {"VB0", "1", "Speed"}},
        {"VB0 1 256", -5, {"VB0", "1", "256"}},
        {"VB0 1 \xd9\xa3", -5, {"VB0", "1", "\xd9\xa3"}}, // a digit the conversion refuses
    };
    for (const auto &c : cases)
        run(c, &symbols);
}

TEST_F(LineChecker, WithoutSymbolTableNoNameIsASymbol)
{
    const LineCase cases[] = {
        {"VB0 1", 0, {"VB0", "1"}},
        {"Speed 7", -3, {"Speed", "7"}},
        {"VW0 Limit", -2, {"VW0", "Limit"}},
    };
    for (const auto &c : cases)
        run(c, nullptr);
}

// The hand-written matchers against the patterns they stand for, built as
// QRegExp objects exactly as written.
TEST(TokenPatterns, AgreeWithRegExp)
{
    QRegExp symbolName(QStringLiteral("[a-zA-Z_\\x4e00-\\x9fa5][a-zA-Z\\d_:\\x4e00-\\x9fa5]*"));
    QRegExp number(QStringLiteral("[\\+-]?\\d+\\.\\d+|[\\+-]?\\d+\\.\\d+[eE][\\+-]?\\d+|"
                                  "[\\+-]?\\d+[eE][\\+-]?\\d+|[\\+-]?INF|[\\+-]?\\d+|"
                                  "16#[a-f\\dA-F]+|2#[01]+"));
    QRegExp string(QStringLiteral("\".*\"|'.*'"));
    ASSERT_EQ(number.pattern().size(), 108);
    ASSERT_EQ(string.pattern().size(), 9);

    // Characters at the edges of every class: ASCII, other digits (Arabic-
    // Indic, full-width), the ends of the ideograph range, a surrogate pair
    // of a digit outside the basic plane, white space.
    const QString alphabet = QString::fromUtf8("0129aefgzAEFGZ_:.+-#'\"INF \r\t\xd9\xa3\xef\xbc\x91"
                                               "\xe4\xb8\x80\xe9\xbe\xa5\xe9\xbe\xa6\xe3\x80\x87") +
                             QString::fromUcs4(U"\U0001D7CE") + QChar(0x4DFF);
    const QStringList seeds = {"16#", "2#", "INF", "+INF", "-1.5e+3", "\"", "'", "1e", "_a"};
    QRandomGenerator random(7);
    int mismatches = 0;
    for (int round = 0; round < 60000 && mismatches < 10; ++round) {
        QString token = round % 3 == 0 ? seeds.at(random.bounded(seeds.size())) : QString();
        const int length = int(random.bounded(7));
        for (int i = 0; i < length; ++i)
            token += alphabet.at(random.bounded(alphabet.size()));
        const bool matchers[] = {isSymbolNameToken(token), isNumberToken(token),
                                 isStringToken(token)};
        const bool patterns[] = {symbolName.exactMatch(token), number.exactMatch(token),
                                 string.exactMatch(token)};
        for (int k = 0; k < 3; ++k) {
            if (matchers[k] != patterns[k]) {
                ++mismatches;
                ADD_FAILURE() << "pattern " << k << " on [" << token.toStdString()
                              << "]: " << matchers[k] << " vs " << patterns[k];
            }
        }
    }
}

} // namespace
