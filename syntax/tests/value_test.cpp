// Value literals: numbers against the width of their address; strings checked,
// counted and rewritten into normal form.
#include "syntax/valuesyntax.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace {

enum Width { Byte = 0, Word = 1, DoubleWord = 2 };

TEST(ValueSyntax, IsValidDigital)
{
    const struct {
        int width;
        const char *text;
        bool fits;
    } cases[] = {
        {Byte, "0", true},
        {Byte, "255", true},
        {Byte, "+127", true},
        {Byte, "-128", true},
        {Byte, "16#FF", true},
        {Byte, "16#ff", true},
        {Byte, "16#0000FF", true},
        {Byte, "2#11111111", true},
        {Byte, "256", false},
        {Byte, "+128", false},
        {Byte, "+200", false}, // a sign makes the number signed
        {Byte, "-129", false},
        {Byte, "16#100", false},
        {Byte, "2#100000000", false},
        {Byte, "1.0", false}, // reals and INF are double words only
        {Byte, "1E2", false},
        {Byte, "INF", false},
        {Byte, "-INF", false},
        {Byte, "\xd9\xa3", false}, // a digit to the pattern, but Qt does not convert it
        {Byte, " 12 ", true},      // white space around is dropped
        {Word, "65535", true},
        {Word, "+32767", true},
        {Word, "-32768", true},
        {Word, "16#FFFF", true},
        {Word, "2#1111111111111111", true},
        {Word, "65536", false},
        {Word, "+32768", false},
        {Word, "-32769", false},
        {Word, "16#10000", false},
        {Word, "1E3", false},
        {Word, "+INF", false},
        {DoubleWord, "4294967295", true},
        {DoubleWord, "-2147483648", true},
        {DoubleWord, "+2147483647", true},
        {DoubleWord, "1.5", true},
        {DoubleWord, "1e5", true},
        {DoubleWord, "-2.0E-4", true},
        // Reals are stored in single precision: beyond its range, or not zero
        // but rounding to zero, they do not fit.
        {DoubleWord, "1E40", false},
        {DoubleWord, "3.5e38", false},
        {DoubleWord, "-1e39", false},
        {DoubleWord, "1e-46", false},
        {DoubleWord, "-1.0E-50", false},
        {DoubleWord, "3.4e38", true},
        // The largest real's own nine-digit text lies above it but rounds to
        // it; only what rounds beyond it is too large.
        {DoubleWord, "3.40282347E+38", true},
        {DoubleWord, "-3.4028235e38", true},
        {DoubleWord, "3.40282357e38", false},
        {DoubleWord, "-3.4E38", true},
        {DoubleWord, "1e-40", true}, // a subnormal that stays non-zero
        {DoubleWord, "1.4e-45", true},
        {DoubleWord, "0.0", true},
        {DoubleWord, "-0.0", true},
        {DoubleWord, "0E99", true},
        {DoubleWord, "INF", true},
        {DoubleWord, "-INF", true},
        {DoubleWord, "+INF", true},
        {DoubleWord, "16#FFFFFFFF", true},
        {DoubleWord, "2#11111111111111111111111111111111", true},
        {DoubleWord, "4294967296", false},
        {DoubleWord, "+2147483648", false},
        {DoubleWord, "-2147483649", false},
        {DoubleWord, "16#100000000", false},
        {DoubleWord, "2#111111111111111111111111111111111", false},
        {DoubleWord, "18446744073709551616", false}, // beyond 64 bits too
        {DoubleWord, "1E999", false},                // does not convert to a double
        {7, "4294967295", true},                     // any other width code is a double word
        {7, "1.5", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " width " + std::to_string(c.width));
        EXPECT_EQ(isValidDigital(QString::fromUtf8(c.text), c.width), c.fits);
    }
}

struct StringCase {
    int width;
    QString text;
    int result;
    QString normalForm; // on success
    int byteCount;      // on success, -1 when not checked
};

// Bytes a normal-form inner text stands for: every escape is one byte.
int countBytes(const QString &inner)
{
    const QByteArray local = inner.toLocal8Bit();
    int count = 0;
    for (int i = 0; i < local.size(); ++i, ++count) {
        if (local.at(i) != '$')
            continue;
        const char next = i + 1 < local.size() ? local.at(i + 1) : 0;
        i += QByteArray("$'\"NPRT").contains(next) ? 1 : 2;
    }
    return count;
}

TEST(ValueSyntax, IsValidString)
{
    const QString plain255 = QString(255, QLatin1Char('a'));
    const QString escapes255 = QString(QStringLiteral("$ff")).repeated(255);
    const StringCase cases[] = {
        {Byte, "\"ABC\"", 0, "\"ABC\"", 3},
        {Byte, "\"\"", 0, "\"\"", 0},
        {Byte, "'AB'", 0, "'AB'", 2},
        {Byte, "''", 0, "''", 0},
        {Byte, "  \"AB\" ", 0, "\"AB\"", 2}, // white space around goes
        {Byte, "\"a b\"", 0, "\"a b\"", 3},
        {Byte, "\"a$0Ab\"", 0, "\"a$Nb\"", 3},
        {Byte, "\"a$lb\"", 0, "\"a$Nb\"", 3},
        {Byte, "\"$L$n$N$0a$0A\"", 0, "\"$N$N$N$N$N\"", 5},
        {Byte, "\"$p$P$0c$0C\"", 0, "\"$P$P$P$P\"", 4},
        {Byte, "\"$r$R$0d$0D\"", 0, "\"$R$R$R$R\"", 4},
        {Byte, "\"$t$T$09\"", 0, "\"$T$T$T\"", 3},
        {Byte, "\"$$$24\"", 0, "\"$$$$\"", 2},
        {Byte, "\"$'$27\"", 0, "\"$'$'\"", 2},
        {Byte, "\"$\"$22\"", 0, "\"$\"$\"\"", 2},
        {Byte, "\"$00$1F$1b\"", 0, "\"$00$1f$1b\"", 3},
        {Byte, "\"$20$7E$7F\"", 0, QStringLiteral("\" ~\x7f\""), 3},
        {Byte, "\"$41$42\"", 0, "\"AB\"", 2},
        {Byte, "\"$24$41\"", 0, "\"$$A\"", 2},
        {Byte, "\"$80\"", 0, "\"$80\"", 1}, // stays an escape: one byte
        {Byte, "\"$81$FF$aB\"", 0, "\"$81$ff$ab\"", 3},
        {Byte, "\"$2F$2f\"", 0, "\"//\"", 2},
        {Byte, "\"$244\"", 0, "\"$$4\"", 2},          // the replacement is not read again
        {Byte, "\"\xc3\xa4\"", 0, "\"\xc3\xa4\"", 2}, // U+00E4: two bytes in UTF-8
        {Byte, "\"it's\"", -1, "", -1},
        {Byte, "\"it$'s\"", 0, "\"it$'s\"", 4},
        {Byte, "\"it$$'s\"", -1, "", -1}, // $$ does not escape the quote
        {Byte, "\"it$$$'s\"", 0, "\"it$$$'s\"", 5},
        {Byte, "'say \"hi\"'", -1, "", -1}, // the other kind must be escaped too
        {Byte, "\"\"\"", -1, "", -1},
        {Byte, "\"a$\"", -1, "", -1},
        {Byte, "\"$7\"", -1, "", -1},
        {Byte, "\"$7G\"", -1, "", -1},
        {Byte, "\"$X\"", -1, "", -1},
        {Byte, "\"$\"", -1, "", -1},
        {Byte, "\"", -1, "", -1},
        {Byte, "", -1, "", -1},
        {Byte, "\"" + plain255 + "\"", 0, "\"" + plain255 + "\"", 255},
        {Byte, "\"" + plain255 + "a\"", -6, "", -1},
        {Byte, "\"" + escapes255 + "\"", 0, "\"" + escapes255 + "\"", 255},
        {Byte, "\"" + escapes255 + "$$\"", -6, "", -1},
        {Byte, "'" + plain255 + "a'", 0, "'" + plain255 + "a'", 256}, // no length byte
        {Byte, "\"$X" + plain255 + "a\"", -1, "", -1},                // escape error before length
        {Word, "'AB'", 0, "'AB'", 2},
        {Word, "'$$$''", 0, "'$$$''", 2},
        {Word, "'$41$0a'", 0, "'A$N'", 2},
        {Word, "'A'", -5, "", -1},
        {Word, "'ABC'", -5, "", -1},
        {Word, "\"AB\"", -5, "", -1},
        {Word, "'\xc3\xa4'", 0, "'\xc3\xa4'", 2},
        {DoubleWord, "'ABCD'", 0, "'ABCD'", 4},
        {DoubleWord, "'$ff$80$N$$'", 0, "'$ff$80$N$$'", 4},
        {DoubleWord, "'ABC'", -5, "", -1},
        {DoubleWord, "'ABCDE'", -5, "", -1},
        {DoubleWord, "\"ABCD\"", -5, "", -1},
        {DoubleWord, "'AB\"'", -1, "", -1}, // quote error before the width check
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString() + " width " + std::to_string(c.width));
        QString text = c.text;
        ASSERT_EQ(isValidStringInitDatBlk(text, c.width), c.result);
        if (c.result != 0) {
            EXPECT_EQ(text, c.text) << "a failed check leaves the text alone";
            continue;
        }
        EXPECT_EQ(text, c.normalForm);
        // The normal form is a fixed point, and its bytes are those counted.
        QString again = text;
        EXPECT_EQ(isValidStringInitDatBlk(again, Byte), 0);
        EXPECT_EQ(again, text);
        EXPECT_EQ(countBytes(text.mid(1, text.size() - 2)), c.byteCount);
    }
}

} // namespace
