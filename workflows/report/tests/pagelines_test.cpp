// The line table of a page: every line it gives is the line that pageLine()
// finds by scanning the text, whatever ends the lines and the text.
#include "workflows/report/pagelines.h"
#include "workflows/report/reportlines.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

using namespace initdat;

namespace {

struct TextCase {
    const char *name;
    QString text;
    // Every line of the text, in order; any other line number has none.
    QStringList lines;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageLinesTest : public testing::TestWithParam<TextCase>
{
};

TEST_P(PageLinesTest, SameLinesAsScanningTheText)
{
    const TextCase &c = GetParam();
    const PageLines table(c.text);
    for (int i = 0; i < c.lines.size(); ++i) {
        const int number = i + 1;
        EXPECT_EQ(table.line(number), c.lines.at(i)) << "line " << number;
        EXPECT_EQ(pageLine(c.text, number), c.lines.at(i)) << "line " << number;
    }
    for (const int beyond :
         {int(c.lines.size()) + 1, int(c.lines.size()) + 2, INT_MAX, 0, -1, INT_MIN}) {
        EXPECT_TRUE(table.line(beyond).isEmpty()) << "line " << beyond;
        EXPECT_TRUE(pageLine(c.text, beyond).isEmpty()) << "line " << beyond;
    }
}

// A NUL and characters of more than one UTF-8 byte, one of them beyond one
// UTF-16 unit.
const char nonAscii[] = "VB0 '\xc3\xa4'\n\xf0\x9f\x98\x80\n\x00x";

INSTANTIATE_TEST_SUITE_P(
    Texts, PageLinesTest,
    testing::Values(TextCase{"Empty", QString(), {QString()}},
                    TextCase{"OnlyAFeed", QStringLiteral("\n"), {QString(), QString()}},
                    TextCase{"FinalFeed",
                             QStringLiteral("VB0 1\nVB1 2\n"),
                             {QStringLiteral("VB0 1"), QStringLiteral("VB1 2"), QString()}},
                    TextCase{"NoFinalFeed",
                             QStringLiteral("VB0 1\nVB1 2"),
                             {QStringLiteral("VB0 1"), QStringLiteral("VB1 2")}},
                    // A carriage return stays on its line: the columns count it.
                    TextCase{"Crlf",
                             QStringLiteral("VB0 1\r\nVB1 2\r\n"),
                             {QStringLiteral("VB0 1\r"), QStringLiteral("VB1 2\r"), QString()}},
                    TextCase{"CrlfNoFinalFeed",
                             QStringLiteral("VB0 1\r\nVB1 2"),
                             {QStringLiteral("VB0 1\r"), QStringLiteral("VB1 2")}},
                    TextCase{"LoneCarriageReturn",
                             QStringLiteral("VB0 1\rVB1 2\n\r"),
                             {QStringLiteral("VB0 1\rVB1 2"), QStringLiteral("\r")}},
                    TextCase{"EmptyLines",
                             QStringLiteral("\n\nVB0 1\n\n\nVB1 2"),
                             {QString(), QString(), QStringLiteral("VB0 1"), QString(), QString(),
                              QStringLiteral("VB1 2")}},
                    TextCase{"EmptyCrlfLines",
                             QStringLiteral("\r\n\r\nx"),
                             {QStringLiteral("\r"), QStringLiteral("\r"), QStringLiteral("x")}},
                    TextCase{"NonAscii",
                             QString::fromUtf8(nonAscii, sizeof(nonAscii) - 1),
                             {QString::fromUtf8("VB0 '\xc3\xa4'"),
                              QString::fromUtf8("\xf0\x9f\x98\x80"),
                              QString::fromUtf8("\x00x", 2)}}),
    [](const testing::TestParamInfo<TextCase> &param) { return std::string(param.param.name); });

// A table without a text (a page whose text is not known) has no lines.
TEST(PageLines, DefaultHasNoLines)
{
    const PageLines none;
    for (const int line : {-1, 0, 1, 2})
        EXPECT_TRUE(none.line(line).isEmpty()) << "line " << line;
}

// Many lines, each found where a scan from the start finds it: the table's
// offsets do not drift over a long page of mixed line ends.
TEST(PageLines, LongPageOfMixedLineEnds)
{
    QString text;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        const QString line = QStringLiteral("VW%1 %2").arg(i * 2).arg(i) +
                             (i % 3 == 0 ? QStringLiteral("\r") : QString());
        expected.append(i % 7 == 0 ? QString() : line);
        text += expected.last() + QLatin1Char('\n');
    }
    const PageLines table(text);
    for (int i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(table.line(i + 1), expected.at(i)) << "line " << i + 1;
        ASSERT_EQ(table.line(i + 1), pageLine(text, i + 1)) << "line " << i + 1;
    }
}

} // namespace
