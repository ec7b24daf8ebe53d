// Cutting a page line: tabs, the comment marker and the token split, with
// quoted text protected from both.
#include "syntax/linetokenizer.h"

#include <QRandomGenerator>
#include <QRegExp>

#include <gtest/gtest.h>

namespace {

// The masking of quoted text done the slow and obvious way: search for the
// leftmost "..." or '...' from the start, turn an escaped closing quote into
// 't' and search again, overwrite a closed text with 'x'. The fast scan in the
// library must give the same results on every line.
QString referenceMask(const QString &line, bool forComment)
{
    QRegExp quoted(QStringLiteral("\"[^\"]*\"|'[^']*'"), Qt::CaseSensitive, QRegExp::RegExp);
    QString masked = line;
    int from = 0;
    for (;;) {
        const int p = quoted.indexIn(masked, from);
        if (p < 0)
            break;
        const int n = quoted.matchedLength();
        int dollars = 0;
        for (int j = n - 2; j >= 0 && masked.at(p + j) == QLatin1Char('$'); --j)
            ++dollars;
        if (dollars % 2 == 1) {
            masked[p + n - 1] = QLatin1Char('t');
            from = 0;
            continue;
        }
        QString section = masked.mid(p, n);
        if (forComment) {
            section.replace(QLatin1String("//"), QLatin1String("xx"));
        } else {
            section.replace(QLatin1Char(' '), QLatin1Char('x'));
            section.replace(QLatin1Char(','), QLatin1Char('x'));
        }
        section.replace(QLatin1Char('"'), QLatin1Char('x'));
        section.replace(QLatin1Char('\''), QLatin1Char('x'));
        section[0] = QLatin1Char('x');
        section[n - 1] = QLatin1Char('x');
        masked.replace(p, n, section);
        from = forComment ? 0 : p + n;
    }
    return masked;
}

int referenceCommentPosition(const QString &line)
{
    return referenceMask(line, true).indexOf(QLatin1String("//"));
}

QStringList referenceSplit(const QString &line)
{
    QString masked = referenceMask(line, false);
    masked.replace(QLatin1Char(' '), QLatin1Char(','));
    QStringList tokens;
    int offset = 0;
    for (const QString &part : masked.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const QString token = line.mid(offset, part.size());
        if (!token.isEmpty())
            tokens.append(token);
        offset += part.size() + 1;
    }
    return tokens;
}

TEST(LineTokenizer, TabsBecomeOneSpaceEach)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"VB0\t1\t\t2", "VB0 1  2"}, {"\t", " "},     {"", ""},
        {"no tabs", "no tabs"},      {"'\t'", "' '"}, // quoted text is no exception
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replaceTabWithSpace(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

TEST(LineTokenizer, CommentPosition)
{
    const struct {
        const char *line;
        int expected;
    } cases[] = {
        {"VB0 1 // x", 6},
        {"VB0 1", -1},
        {"", -1},
        {"// all comment", 0},
        {"/", -1},
        {"/ /", -1},
        {"VB0 'a//b'", -1},
        {"VB0 \"a//b\" // c", 11},
        {"'//'//", 4},
        {"VB0 \"a$\"//b\"", -1},    // escaped quote: the text runs on to the last quote
        {"VB0 \"a$$\" // c", 10},   // $$ is an escaped dollar; the quote closes
        {"VB0 \"a$$$\"//b\"", -1},  // three dollars: escaped again
        {"VB0 \"a$$$$\"//b\"", 11}, // four: closes before the slashes
        {"VB0 \"abc // x", 9},      // unclosed quote protects nothing
        {"VB0 'abc // x", 9},
        {"\"abc 'x // y'", -1}, // unclosed " is ordinary; the '...' after it is closed
        {"'abc \"x // y\"", -1},
        {"\"a$\" // b", 5}, // closing quote escaped and no other: unclosed
        {"$\"//\"", -1},    // a $ before the opening quote plays no part
        {"\"'\"//'", 3},    // a ' inside "..." does not open text
        {"'a'\"b\"//", 6},
        {"///", 0},
        {"'a'//'b'//", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(findCommentPosition(line), c.expected);
        EXPECT_EQ(referenceCommentPosition(line), c.expected) << "reference disagrees";
    }
}

TEST(LineTokenizer, Split)
{
    const struct {
        const char *line;
        QStringList expected;
    } cases[] = {
        {"VB100 1, 2,,3", {"VB100", "1", "2", "3"}},
        {" , ,", {}},
        {"", {}},
        {",a,", {"a"}},
        {"  a  ", {"a"}},
        {"VB0 \"a, b\" 'c d'", {"VB0", "\"a, b\"", "'c d'"}},
        {"VW2 \"x$\"y\" 5", {"VW2", "\"x$\"y\"", "5"}},
        {"VB0 \"a b", {"VB0", "\"a", "b"}},
        {"VB0 'a b", {"VB0", "'a", "b"}},
        {"VB0 \"it's\" 'say \"hi\"'", {"VB0", "\"it's\"", "'say \"hi\"'"}},
        {"VB0\t1", {"VB0\t1"}},
        {"a\"b c\"d e", {"a\"b c\"d", "e"}}, // quoted text inside a token
        {"'a''b c'", {"'a''b c'"}},          // two texts back to back
        {"\"a$$\" b\"", {"\"a$$\"", "b\""}}, // $$ does not escape the quote
        {"\"a$\" b", {"\"a$\"", "b"}},       // escaped and never closed
        {"'x\",y' \"z", {"'x\",y'", "\"z"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(splitStr(line), c.expected);
        EXPECT_EQ(referenceSplit(line), c.expected) << "reference disagrees";
    }
}

// Every line over a small alphabet up to six characters, then random longer
// ones: the fast scan and the searching loop must agree on both functions.
class TokenizerAgreement : public ::testing::Test
{
protected:
    static constexpr char alphabet[] = {'"', '\'', '$', '/', ' ', ',', 'a'};
    static constexpr int alphabetSize = int(sizeof(alphabet));

    int mismatches = 0;

    void check(const QString &line)
    {
        if (mismatches > 10)
            return;
        const int fast = findCommentPosition(line);
        const int slow = referenceCommentPosition(line);
        const QStringList fastTokens = splitStr(line);
        const QStringList slowTokens = referenceSplit(line);
        if (fast != slow || fastTokens != slowTokens) {
            ++mismatches;
            ADD_FAILURE() << "line [" << line.toStdString() << "] comment " << fast << " vs "
                          << slow << ", tokens [" << fastTokens.join('|').toStdString() << "] vs ["
                          << slowTokens.join('|').toStdString() << "]";
        }
    }
};

TEST_F(TokenizerAgreement, EveryShortLine)
{
    for (int length = 0; length <= 6; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= alphabetSize;
        for (int code = 0; code < combinations; ++code) {
            QString line;
            for (int i = 0, rest = code; i < length; ++i, rest /= alphabetSize)
                line += QLatin1Char(alphabet[rest % alphabetSize]);
            check(line);
        }
    }
}

TEST_F(TokenizerAgreement, RandomLongerLines)
{
    QRandomGenerator random(20240611);
    for (int round = 0; round < 5000; ++round) {
        const int length = 7 + int(random.bounded(40));
        QString line;
        for (int i = 0; i < length; ++i)
            line += QLatin1Char(alphabet[random.bounded(alphabetSize)]);
        check(line);
    }
}

// Lines that make a restarting search quadratic or worse. They must finish,
// and give the answers that follow from the rules.
TEST(LineTokenizer, LongHostileLinesFinish)
{
    const int length = 64 * 1024;
    const struct {
        const char *name;
        const char *unit;
    } patterns[] = {
        {"escaped quotes, never closed", "\"$"},
        {"quotes of both kinds, escaped", "$\"$'"},
        {"short closed texts", "\"$$\" "},
        {"dollar runs", "$$$$$\"'/"},
    };
    for (const auto &p : patterns) {
        SCOPED_TRACE(p.name);
        QString line;
        const QString unit = QString::fromLatin1(p.unit);
        while (line.size() < length)
            line += unit;
        line += QLatin1String(" // end");
        const int comment = findCommentPosition(line);
        const QStringList tokens = splitStr(line);
        EXPECT_GE(comment, 0);
        EXPECT_FALSE(tokens.isEmpty());
        // The same shape at a size the searching loop can handle.
        const QString small = line.left(600) + QLatin1String(" // end");
        EXPECT_EQ(findCommentPosition(small), referenceCommentPosition(small));
        EXPECT_EQ(splitStr(small), referenceSplit(small));
    }
}

} // namespace
