// Byte and text conversions of the project services: byte order helpers,
// white space trimming, string escapes in both directions, the page password
// transform.
#include <prjconvert.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

std::string hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

// The checks that a string literal's inner text must pass in its normal form:
// every `$` starts a whole escape and no quote stands alone.
::testing::AssertionResult isEscapedInnerText(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return ::testing::AssertionFailure() << "unescaped quote at " << i;
        if (c != QLatin1Char('$'))
            continue;
        if (i + 1 >= text.size())
            return ::testing::AssertionFailure() << "lone $ at the end";
        const QChar next = text.at(i + 1);
        if (QStringLiteral("$'\"NPRT").contains(next)) {
            ++i;
            continue;
        }
        static const QRegularExpression hexPair(QStringLiteral("^[0-9a-f]{2}$"));
        if (!hexPair.match(text.mid(i + 1, 2)).hasMatch())
            return ::testing::AssertionFailure() << "bad escape at " << i;
        i += 2;
    }
    return ::testing::AssertionSuccess();
}

TEST(ServicesConvert, ByteOrderHelpers)
{
    EXPECT_EQ(hex(intToByteArray(0x12345678)), "12 34 56 78");
    EXPECT_EQ(hex(intToByteArray(-2)), "ff ff ff fe");
    EXPECT_EQ(hex(intToByteArray(4294967295u)), "ff ff ff ff");
    EXPECT_EQ(hex(shortToByteArray(0xABCD)), "ab cd");
    EXPECT_EQ(byteArrayToUInt(QByteArray::fromHex("fffffffe"), 4), 4294967294u);
    EXPECT_EQ(byteArrayToUInt(QByteArray::fromHex("0102"), 4), 0x01020000u);
    EXPECT_EQ(byteArrayToUInt(QByteArray::fromHex("01020304"), 2), 0x0102u);
    EXPECT_EQ(byteArrayToUInt(QByteArray(), 4), 0u);
    QByteArray bytes = intToByteArray(0x3F800000u);
    toBigEndian(bytes);
    EXPECT_EQ(hex(bytes), "00 00 80 3f");
}

TEST(ServicesConvert, SimplifyTrimsTheEndsOnly)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"  VW0  1,  2 \t", "VW0  1,  2"},
        {"'a  b'", "'a  b'"},
        {" \t\r\n ", ""},
        {"", ""},
        {"x", "x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(simplify(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(ServicesConvert, FindIndexCountsOccurrences)
{
    const QString text = QStringLiteral("a$b$$c");
    EXPECT_EQ(findIndex(text, QStringLiteral("$"), 1), 1);
    EXPECT_EQ(findIndex(text, QStringLiteral("$"), 2), 3);
    EXPECT_EQ(findIndex(text, QStringLiteral("$"), 3), 4);
    EXPECT_EQ(findIndex(text, QStringLiteral("$"), 4), -1);
    EXPECT_EQ(findIndex(text, QStringLiteral("'"), 1), -1);
    EXPECT_EQ(findIndex(text, QStringLiteral("$"), 0), -1);
}

TEST(ServicesConvert, ConverStrEscapes)
{
    const struct {
        const char *text;
        const char *bytes;
    } cases[] = {
        {"$$", "24"},
        {"$'", "27"},
        {"$\"", "22"},
        {"$N", "0a"},
        {"$P", "0c"},
        {"$R", "0d"},
        {"$T", "09"},
        // Lower case and the older $L for a line feed.
        {"$n", "0a"},
        {"$L", "0a"},
        {"$l", "0a"},
        {"$p", "0c"},
        {"$r", "0d"},
        {"$t", "09"},
        {"$00", "00"},
        {"$1f", "1f"},
        {"$80", "80"},
        {"$ff", "ff"},
        {"$FF", "ff"},
        {"AB", "41 42"},
        {"a b", "61 20 62"},
        {"$$41", "24 34 31"},
        {"Ä", "c3 84"},
        {"€$N", "e2 82 ac 0a"},
        {"😀", "f0 9f 98 80"},
        // Not escapes: taken as the characters they are, never read past the end.
        {"$", "24"},
        {"a$", "61 24"},
        {"$7", "24 37"},
        {"$7x", "24 37 78"},
        {"$X", "24 58"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hex(converStr(QString::fromUtf8(c.text))), c.bytes);
    }
}

TEST(ServicesConvert, ReConverStrIsReadable)
{
    const struct {
        QByteArray bytes;
        const char *text;
    } cases[] = {
        {QByteArray("AB c~"), "AB c~"},
        {QByteArray("$'\""), "$$$'$\""},
        {QByteArray::fromHex("0a0d090c"), "$N$R$T$P"},
        {QByteArray::fromHex("00017f80ff"), "$00$01$7f$80$ff"},
        {QByteArray::fromHex("c384"), "Ä"},
        {QByteArray::fromHex("f09f9880"), "😀"},
        // Broken UTF-8: a lead byte without its tail, an overlong form, a surrogate.
        {QByteArray::fromHex("c341"), "$c3A"},
        {QByteArray::fromHex("c0af"), "$c0$af"},
        {QByteArray::fromHex("eda080"), "$ed$a0$80"},
        {QByteArray::fromHex("e282"), "$e2$82"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reConverStr(c.bytes), QString::fromUtf8(c.text));
    }
}

void expectRoundTrip(const QByteArray &bytes)
{
    const QString text = reConverStr(bytes);
    EXPECT_TRUE(isEscapedInnerText(text)) << text.toStdString();
    EXPECT_EQ(hex(converStr(text)), hex(bytes)) << text.toStdString();
}

TEST(ServicesConvert, EveryByteRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        expectRoundTrip(QByteArray(1, char(b)));
        // And next to the characters an escape could swallow.
        expectRoundTrip(QByteArray(1, char(b)) + "41f");
    }
}

TEST(ServicesConvert, EveryCharacterRoundTrips)
{
    for (uint code = 0x80; code <= 0x10FFFF; code += code < 0x10000 ? 1 : 61) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        const char32_t character = code;
        const QByteArray utf8 = QString::fromUcs4(&character, 1).toUtf8();
        const QString text = reConverStr(utf8);
        ASSERT_FALSE(text.contains(QLatin1Char('$'))) << std::hex << code;
        ASSERT_EQ(converStr(text), utf8) << std::hex << code;
    }
}

TEST(ServicesConvert, RandomByteStringsRoundTrip)
{
    QRandomGenerator random(20240611);
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes(int(random.bounded(256)), '\0');
        // Every other string is mostly text, so that whole characters and
        // escapes meet; the rest are uniform bytes.
        for (char &b : bytes) {
            const bool texty = round % 2 == 0 && random.bounded(4) != 0;
            b = char(texty ? 0x20 + random.bounded(0x60) : random.bounded(256));
        }
        if (round % 4 == 0 && !bytes.isEmpty())
            bytes.insert(int(random.bounded(bytes.size())), QByteArray::fromHex("e282ac"));
        SCOPED_TRACE(hex(bytes));
        expectRoundTrip(bytes.left(255));
    }
}

TEST(ServicesConvert, PasswordTransformIsReversibleAndHidesThePassword)
{
    // A sample of all 4-byte inputs: every value of each byte with the others
    // fixed, plus a stride over the whole space.
    for (quint64 v = 0; v <= 0xFFFFFFFFull; v += 65521) {
        const QByteArray in = intToByteArray(quint32(v));
        const QByteArray encoded = encodePwdLen4(in);
        ASSERT_EQ(encoded.size(), 4);
        ASSERT_EQ(decodePwdLen4(encoded), in) << hex(in);
    }
    for (int position = 0; position < 4; ++position) {
        for (int b = 0; b < 256; ++b) {
            QByteArray in("AB12");
            in[position] = char(b);
            ASSERT_EQ(decodePwdLen4(encodePwdLen4(in)), in) << hex(in);
        }
    }
    EXPECT_NE(encodePwdLen4("PASS"), QByteArray("PASS"));
    EXPECT_NE(encodePwdLen4(QByteArray(4, '\0')), QByteArray(4, '\0'));
    // Short inputs are padded with zero bytes, long ones cut to 4.
    EXPECT_EQ(encodePwdLen4("AB"), encodePwdLen4(QByteArray("AB\0\0", 4)));
    EXPECT_EQ(encodePwdLen4("ABCDEF"), encodePwdLen4("ABCD"));
    EXPECT_EQ(decodePwdLen4(QByteArray()).size(), 4);
}

} // namespace
