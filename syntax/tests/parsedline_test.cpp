// The parsed line: one pass gives the width, the start address, every value
// with the text it keeps and the bytes it encodes to, and for a failing line
// the token that failed with its column.
#include "syntax/linetokenizer.h"
#include "syntax/parsedline.h"

#include <QHash>

#include <gtest/gtest.h>

#include <random>

namespace {

// Each int is cut to a char, so 0xFF and -1 both give the byte 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A symbol is replaced by the text it stands for. "Home" stands for an address, so as a value it
// fails with -1 ("VW0 Home"); as the first token it gives the start address 1.
const syntax::SymbolLookup lookup = [](QString &name, QString *standsFor) {
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("Home"), QStringLiteral("VB1")},
        {QStringLiteral("Limit"), QStringLiteral("100")},
        {QStringLiteral("Bad"), QStringLiteral("VB1")},
    };
    const auto it = symbols.find(name);
    if (it == symbols.end())
        return syntax::symbolNotFound;
    *standsFor = it.value();
    return syntax::symbolFound;
};

// An expected value: `text` is the normal form that is kept, `token` the text as written, and
// `column` is 1-based, so in "  VB10 1, 2" the address is at column 3 and "1" at column 8.
struct Value {
    const char *text;
    QByteArray bytes;
    int tag;
    int column;
    const char *token;
};

struct GoodCase {
    const char *line;
    int width;
    int start;
    int addressColumn;
    std::vector<Value> values;
};

TEST(ParsedLine, GoodLinesCarryWidthStartAndEncodedValues)
{
    // "Limit:max" keeps "100" as its text, so the symbol is replaced and the label after the colon
    // dropped. "$0A" is kept as "$N", and the quoted string encodes with its length byte first
    // (3). "-5" at a word is two's complement FF FB, and "vb000042" starts at 42 with no values.
    const GoodCase cases[] = {
        {"  VB10 1, 2 // two",
         0,
         10,
         3,
         {{"1", bytes({1}), 3, 8, "1"}, {"2", bytes({2}), 3, 11, "2"}}},
        {"\tVW4 16#1234, -5",
         1,
         4,
         2,
         {{"16#1234", bytes({0x12, 0x34}), 10, 6, "16#1234"},
          {"-5", bytes({0xFF, 0xFB}), 12, 15, "-5"}}},
        {"VD8 1.5", 2, 8, 1, {{"1.5", bytes({0x3F, 0xC0, 0, 0}), 23, 5, "1.5"}}},
        {"Home:start Limit:max", 0, 1, 1, {{"100", bytes({100}), 3, 12, "Limit:max"}}},
        {"VB0 \"a$0Ab\"", 0, 0, 1, {{"\"a$Nb\"", bytes({3, 'a', 0x0A, 'b'}), 28, 5, "\"a$0Ab\""}}},
        {"vb000042", 0, 42, 1, {}},
    };
    for (const GoodCase &c : cases) {
        SCOPED_TRACE(c.line);
        syntax::ParsedLine p;
        syntax::parseLine(QString::fromUtf8(c.line), lookup, 100, &p);
        ASSERT_EQ(p.code, 0);
        ASSERT_TRUE(p.hasData());
        EXPECT_EQ(p.widthCode, c.width);
        EXPECT_EQ(p.startAddress, c.start);
        // Column and token index 0 is the address; value k is token k + 1.
        EXPECT_EQ(p.column(0), c.addressColumn);
        ASSERT_EQ(p.values.size(), int(c.values.size()));
        for (int k = 0; k < p.values.size(); ++k) {
            const Value &v = c.values[size_t(k)];
            EXPECT_EQ(p.values[k].text, QString::fromUtf8(v.text));
            EXPECT_EQ(p.values[k].bytes, v.bytes);
            EXPECT_EQ(p.values[k].tag, v.tag);
            EXPECT_EQ(p.column(k + 1), v.column);
            EXPECT_EQ(p.tokenText(k + 1), QString::fromUtf8(v.token));
        }
    }
}

struct BadCase {
    const char *line;
    int code;
    int column;
    const char *token;
    int valuesBefore; // values that passed before the failing one
};

TEST(ParsedLine, FailingLineNamesTheTokenAndItsColumn)
{
    // In "VB0\t1\t'it's'" each tab counts as one column, so the failing string is at column 7.
    const BadCase cases[] = {
        {"VB0 1, 300", -5, 8, "300", 1},        {"   VX1 1", -3, 4, "VX1", 0},
        {"VB100 1", -4, 1, "VB100", 0},         {"VW0 foo", -2, 5, "foo", 0},
        {"VW0 Home", -1, 5, "Home", 0},         {"100 1", -1, 1, "100", 0},
        {"VB0\t1\t'it's'", -1, 7, "'it's'", 1}, {"VD0 1, 2, 1e-46", -5, 11, "1e-46", 2},
        {"VW0 'A'", -5, 5, "'A'", 0},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.line);
        syntax::ParsedLine p;
        syntax::parseLine(QString::fromUtf8(c.line), lookup, 100, &p);
        EXPECT_EQ(p.code, c.code);
        // A failing line reports no data yet still keeps the values that passed before the failing
        // token.
        EXPECT_FALSE(p.hasData());
        ASSERT_GE(p.failedToken, 0);
        EXPECT_EQ(p.column(p.failedToken), c.column);
        EXPECT_EQ(p.tokenText(p.failedToken), QString::fromUtf8(c.token));
        EXPECT_EQ(p.values.size(), c.valuesBefore);
    }
}

TEST(ParsedLine, LinesWithoutData)
{
    // " , ," holds only separators, so it has text but no data.
    for (const char *line : {"", "   ", "// comment only", " , ,"}) {
        SCOPED_TRACE(line);
        syntax::ParsedLine p;
        syntax::parseLine(QString::fromUtf8(line), lookup, 100, &p);
        EXPECT_EQ(p.code, 0);
        EXPECT_FALSE(p.hasData());
        EXPECT_TRUE(p.values.isEmpty());
    }
}

TEST(ParsedLine, ReusedRecordForgetsThePreviousLine)
{
    syntax::ParsedLine p;
    syntax::parseLine(QStringLiteral("VB0 1, 2, 3"), lookup, 100, &p);
    syntax::parseLine(QStringLiteral("VW2 7"), lookup, 100, &p);
    ASSERT_EQ(p.values.size(), 1);
    EXPECT_EQ(p.startAddress, 2);
    EXPECT_EQ(p.values[0].bytes, bytes({0, 7}));
    // "x" is the first value and fails with -2, so the record keeps none of the earlier values.
    syntax::parseLine(QStringLiteral("VB0 x"), lookup, 100, &p);
    EXPECT_EQ(p.code, -2);
    EXPECT_TRUE(p.values.isEmpty());
}

// The line is cut at its comment and split into tokens in one walk; it must
// give what the separate steps give: the comment search on the whole line,
// the text trimmed with its tabs as blanks, and the split of that text.
TEST(ParsedLineCut, OneWalkAgreesWithTheSeparateSteps)
{
    // The alphabet mixes separators, comment slashes, quotes, escapes and several kinds of white
    // space. This tests whether a quote or `//` inside a string hides the comment.
    const QString alphabet = QString::fromUtf8("VB1 ,,\t\t//'\"$ab\r\x0b\xc2\xa0");
    std::mt19937 random(31337);
    syntax::ParsedLine parsed;
    for (int round = 0; round < 30000; ++round) {
        QString line;
        const int length = int(random() % 14);
        for (int i = 0; i < length; ++i)
            line += alphabet.at(int(random() % unsigned(alphabet.size())));
        // An empty lookup with a large V area is used because only the cut and the split are
        // compared here, not the result code.
        syntax::parseLine(line, syntax::SymbolLookup(), 65536, &parsed);

        const int comment = findCommentPosition(line);
        const QString beforeComment = comment < 0 ? line : line.left(comment);
        // The leading white space, as QChar::isSpace counts it, is where the kept text starts
        // within the line.
        int begin = 0;
        while (begin < beforeComment.size() && beforeComment.at(begin).isSpace())
            ++begin;
        // The text is trimmed first and then its tabs are made blanks, as the separate steps do.
        const QString text = replaceTabWithSpace(beforeComment.trimmed());
        SCOPED_TRACE(line.toStdString());
        ASSERT_EQ(parsed.text, text);
        ASSERT_EQ(parsed.hasText, !text.isEmpty());
        // An empty text has no offset or tokens to compare.
        if (text.isEmpty())
            continue;
        ASSERT_EQ(parsed.textOffset, begin);
        const QStringList tokens = splitStr(text);
        ASSERT_EQ(parsed.tokens.size(), tokens.size());
        for (int i = 0; i < tokens.size(); ++i)
            ASSERT_EQ(parsed.tokenText(i), tokens.at(i));
    }
}

} // namespace
