// String literals checked and encoded in one pass must agree exactly with the
// string check and the value encoding they stand in for, on every width.
#include "syntax/errorcodes.h"
#include "syntax/stringliteral.h"
#include "syntax/valueencoding.h"
#include "syntax/valuesyntax.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Compares the one-pass answer with the general check and encoding for one
// token on one width; a `general` answer must come exactly for inner text
// outside ASCII that the check accepts.
void expectAgreement(const QString &token, int width)
{
    SCOPED_TRACE(token.toStdString() + " width " + std::to_string(width));
    QByteArray bytes;
    quint8 tag = 0;
    quint8 stringLength = 0;
    const int fast = stringliteral::checkAndEncode(token.constData(), token.size(), width, &bytes,
                                                   &tag, &stringLength);
    QString checked = token;
    const int expected = isValidStringInitDatBlk(checked, width);
    bool ascii = true;
    for (const QChar c : token)
        ascii = ascii && c.unicode() < 0x80;
    if (fast == stringliteral::general) {
        EXPECT_FALSE(ascii);
        return;
    }
    ASSERT_EQ(fast, expected);
    if (expected != InitDatOk)
        return;
    char expectedTag = 0;
    unsigned char expectedLength = 0;
    EXPECT_EQ(bytes, valueencoding::encode(checked, width, expectedTag, expectedLength));
    EXPECT_EQ(tag, quint8(expectedTag));
    EXPECT_EQ(stringLength, expectedLength);
}

TEST(StringLiteral, AgreesWithTheCheckAndTheEncoding)
{
    const char *const tokens[] = {
        "''",       "\"\"",     "'A'",      "'AB'",        "'ABCD'",   "\"AB\"",
        "'a b'",    "'$$'",     "'$''",     "'$\"'",       "\"$\"\"",  "'$N$L$P$R$T'",
        "'$n$l$p'", "'$41$42'", "'$0a$0D'", "'$ff$80$7f'", "'$FF'",    "'$'",
        "'$4'",     "'$4g'",    "'$X'",     "'a'b'",       "'a\"b'",   "\"a'b\"",
        "'$$$''",   "'$'$''",   "'\t'",     "'\r'",        "'AB\x01'", "\"a$Nb\"",
        "'é'",      "'éa'",     "'é$X'",    "\"ä\"",       "'$e9$e9'", "'ab$'",
    };
    for (const char *token : tokens) {
        for (int width = 0; width <= 2; ++width)
            expectAgreement(QString::fromUtf8(token), width);
    }
}

TEST(StringLiteral, CountedStringLongerThan255BytesIsRefused)
{
    for (int length : {254, 255, 256, 300}) {
        const QString token =
            QLatin1Char('"') + QString(length, QLatin1Char('x')) + QLatin1Char('"');
        expectAgreement(token, 0);
        const QString chars =
            QLatin1Char('\'') + QString(length, QLatin1Char('x')) + QLatin1Char('\'');
        expectAgreement(chars, 0);
    }
}

// Random inner texts from an alphabet dense in quotes, escapes and hex digits.
TEST(StringLiteral, AgreesOnRandomTexts)
{
    const QString alphabet = QString::fromUtf8("$$$'\"aAfF09NnLPRtTxX é\t");
    std::mt19937 random(20261212);
    for (int round = 0; round < 20000; ++round) {
        QString inner;
        const int length = int(random() % 8);
        for (int i = 0; i < length; ++i)
            inner += alphabet.at(int(random() % unsigned(alphabet.size())));
        const QChar quote = random() % 2 ? QLatin1Char('\'') : QLatin1Char('"');
        const QString token = quote + inner + quote;
        for (int width = 0; width <= 2; ++width)
            expectAgreement(token, width);
        if (HasFailure())
            return;
    }
}

} // namespace
