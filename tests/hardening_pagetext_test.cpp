// Hostile page text compiled through a real project: very long lines, floods
// of quotes, `$` signs and separators, control characters and bytes that are
// no UTF-8. Each must end with the right line error or a correct block.
#include "compiler/initdatblkcompiler.h"
#include "testproject.h"

#include <errorshowlistwidget.h>
#include <prjproject.h>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Each error text is matched verbatim inside the message list; lineError adds the page and line
// prefix, so only the suffix differs between cases.
const char syntaxError[] = "ERROR 2772:Illegal syntax for the Data Page entry.";
const char lengthError[] = "ERROR 2774:Length of the string is more than 255.";
const char rangeError[] = "ERROR 2771:The address is not valid for the PLC type selected.";
const char symbolError[] = "ERROR 2779:Undefined global symbol.";

// Joins `times` copies of `piece`; for example, repeat("$\"", 3) gives the six bytes $"$"$". The
// reserve avoids regrowth for floods of tens of thousands of copies.
QByteArray repeat(const QByteArray &piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `VB0 0, 1, 2, ...` with `count` values (each modulo 256).
QByteArray manyValues(int count)
{
    // Every value ends with a comma, so the line also ends in one. Value 256 wraps to 0, which
    // keeps each value inside one byte; count 3 gives "VB0 0, 1, 2,".
    QByteArray line = "VB0";
    for (int i = 0; i < count; ++i)
        line += ' ' + QByteArray::number(i % 256) + ',';
    return line;
}

// The V image that manyValues(count) should compile to: byte i at address i. With 65,536 values
// this covers addresses 0 to 65535.
QByteArray valuesImage(int count)
{
    QByteArray image;
    for (int i = 0; i < count; ++i)
        image += char(i % 256);
    return image;
}

// `VB0 'a' 'b' ...` with `count` one-byte strings.
QByteArray manyStrings(int count)
{
    // The strings follow each other with no separator. Each adds one byte, cycling through a to z.
    QByteArray line = "VB0";
    for (int i = 0; i < count; ++i)
        line += " '" + QByteArray(1, char('a' + i % 26)) + '\'';
    return line;
}

// The image of manyStrings(count): one byte per string, in the same a to z cycle.
QByteArray stringsImage(int count)
{
    QByteArray image;
    for (int i = 0; i < count; ++i)
        image += char('a' + i % 26);
    return image;
}

// The stored record of page text bytes: the header array (one byte 00) and
// the text array, each behind its 32-bit big-endian byte count.
QByteArray record(const QByteArray &text)
{
    // For the 5-byte text "VB0 5" this gives 00000001 00 00000005, followed by the five text
    // bytes.
    QByteArray out = QByteArray::fromHex("0000000100");
    const quint32 n = quint32(text.size());
    out += char(n >> 24);
    out += char(n >> 16);
    out += char(n >> 8);
    out += char(n);
    return out + text;
}

QString lineError(int line, const char *error)
{
    // "P" is the only page the test inserts, and line numbers count from 1.
    return QStringLiteral("Init V Data Page P:line %1,%2").arg(line).arg(QLatin1String(error));
}

// One hostile input, paired with the exact outcome expected from compiling it.
struct Case {
    const char *what;
    QByteArray text;      // page text bytes as stored
    QStringList messages; // the exact message list
    QByteArray image;     // the V image when the compile succeeds
    bool ok;
};

// Appends the summary line that a failed compile ends with. One line error gives "Block Size = 0
// (bytes), 1 errors."
QStringList failed(QStringList lineErrors)
{
    lineErrors << QStringLiteral("Block Size = 0 (bytes), %1 errors.").arg(lineErrors.size());
    return lineErrors;
}

// A successful compile reports only the summary, with the image size and zero errors.
QStringList succeeded(int imageSize)
{
    return {QStringLiteral("Block Size = %1 (bytes), 0 errors.").arg(imageSize)};
}

Case good(const char *what, const QByteArray &text, const QByteArray &image)
{
    return {what, text, succeeded(image.size()), image, true};
}

Case bad(const char *what, const QByteArray &text, const QStringList &lineErrors)
{
    return {what, text, failed(lineErrors), QByteArray(), false};
}

QVector<Case> cases()
{
    // The comment part is dropped, so only the value 7 reaches the image.
    const QByteArray longComment = "VB0 7 // " + QByteArray(70000, 'c');
    const QByteArray ufffd = "\xEF\xBF\xBD"; // what an undecodable byte becomes
    // The list order fixes each test's parameter index. The expected images show that a
    // double-quoted string gains a leading length byte while a single-quoted one is stored bare:
    // "a\0b" gives 03 61 00 62 and 61 00 62. The pairs 30,000/30,001 and 65,536/65,537 probe the
    // edges, where one more character or value changes the outcome.
    return {
        good("comment of 70,000 characters", longComment, "\x07"),
        bad("single-quoted string of 70,000 bytes at a byte address",
            "VB0 '" + QByteArray(70000, 's') + "'", {lineError(1, lengthError)}),
        bad("double-quoted string of 70,000 bytes", "VB0 \"" + QByteArray(70000, 's') + "\"",
            {lineError(1, lengthError)}),
        bad("word of 70,000 letters as a value", "VB0 " + QByteArray(70000, 'w'),
            {lineError(1, symbolError)}),
        bad("address number of 70,000 digits", "VB" + QByteArray(70000, '9') + " 1",
            {lineError(1, rangeError)}),
        bad("30,000 double quotes", "VB0 " + QByteArray(30000, '"'), {lineError(1, syntaxError)}),
        bad("30,001 single quotes", "VB0 " + QByteArray(30001, '\''), {lineError(1, syntaxError)}),
        bad("20,000 escaped quotes in one string", "VB0 \"" + repeat("$\"", 20000) + "\"",
            {lineError(1, lengthError)}),
        good("100 escaped quotes in one string", "VB0 \"" + repeat("$\"", 100) + "\"",
             char(100) + QByteArray(100, '"')),
        bad("30,000 dollar signs in a string", "VB0 \"" + QByteArray(30000, '$') + "\"",
            {lineError(1, lengthError)}),
        bad("30,001 dollar signs: the closing quote is escaped",
            "VB0 \"" + QByteArray(30001, '$') + "\"", {lineError(1, syntaxError)}),
        bad("30,000 dollar signs outside quotes", "VB0 " + QByteArray(30000, '$'),
            {lineError(1, syntaxError)}),
        bad("NUL inside a value", QByteArray("VB0 1\0002", 7), {lineError(1, syntaxError)}),
        bad("NUL as its own token", QByteArray("VB0 1 \000 2", 9), {lineError(1, syntaxError)}),
        bad("bell and escape characters", "VB0 \x07\x1b", {lineError(1, syntaxError)}),
        good("carriage return at the line end", "VB0 5\r\nVB1 6\r\n", "\x05\x06"),
        good("NUL inside a single-quoted string", QByteArray("VB0 'a\000b'", 9),
             QByteArray("a\000b", 3)),
        good("NUL inside a double-quoted string", QByteArray("VB0 \"a\000b\"", 9),
             QByteArray("\003a\000b", 4)),
        bad("NUL behind a string", QByteArray("VB0 'ab'\000", 9), {lineError(1, syntaxError)}),
        good("undecodable bytes inside a string",
             "VB0 'a\xff\xfe"
             "b'",
             "a" + ufffd + ufffd + "b"),
        bad("undecodable bytes as a value", "VB0 1\xff", {lineError(1, syntaxError)}),
        bad("undecodable bytes as the address", "\xff\xfe 1", {lineError(1, syntaxError)}),
        good("lines of only separators", ", , ,\n  ,,,  \n" + repeat(", ", 50000) + "\nVB0 9",
             "\x09"),
        good("100,000 commas between address and value", "VB0" + QByteArray(100000, ',') + "1",
             "\x01"),
        good("10,000 values on one line", manyValues(10000), valuesImage(10000)),
        good("65,536 values fill V memory", manyValues(65536), valuesImage(65536)),
        bad("65,537 values run past V memory", manyValues(65537), {lineError(1, rangeError)}),
        good("a line of 10,000 one-byte strings", manyStrings(10000), stringsImage(10000)),
        bad("error on the last of 10,000 lines", repeat("// x\n", 9999) + "VB0 ?",
            {lineError(10000, syntaxError)}),
    };
}

// The parameter is an index into cases().
class HardeningPageText : public testing::TestWithParam<int>
{
};

TEST_P(HardeningPageText, EndsWithTheRightErrorOrACorrectBlock)
{
    // cases() is rebuilt for each instance, so no state is shared between instances.
    const Case c = cases().at(GetParam());
    SCOPED_TRACE(c.what);
    TempProject project;
    ASSERT_TRUE(project.isValid());
    // The page goes straight into the store as raw record bytes, so NUL and non-UTF-8 bytes reach
    // the compiler unchanged.
    ASSERT_TRUE(insertPrjObjectChild(project.path(), PrjInitDataPages, QStringLiteral("P")));
    ASSERT_TRUE(savePrjObjectChildContent(project.path(), PrjInitDataPages, QStringLiteral("P"),
                                          record(c.text)));

    QByteArray block;
    ErrorShowListWidget list;
    int errorCount = 0;
    int reserved = 0;
    QElapsedTimer timer;
    timer.start();
    const bool ok = InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), block, &list,
                                                               errorCount, reserved);
    const qint64 ms = timer.elapsed();
    // Reported, not asserted: the figures show where a flood costs time.
    std::cout << "[          ] " << c.what << ": " << ms << " ms" << std::endl;

    // Joining both lists makes a mismatch show the whole message list at once.
    EXPECT_EQ(list.messages().join(QLatin1Char('\n')).toStdString(),
              c.messages.join(QLatin1Char('\n')).toStdString());
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        EXPECT_TRUE(block.isEmpty());
        // Every message except the closing summary is a counted line error.
        EXPECT_EQ(errorCount, c.messages.size() - 1);
        return;
    }
    // The block starts with a 36-byte header. Bytes 32 to 35 hold the image length big-endian, so
    // a one-byte image reads 00 00 00 01.
    ASSERT_GE(block.size(), 36);
    const int imageLength = int(quint8(block[32])) << 24 | int(quint8(block[33])) << 16 |
                            int(quint8(block[34])) << 8 | int(quint8(block[35]));
    ASSERT_LE(imageLength, block.size() - 36);
    // The hex form, cut to 300 characters, keeps a failure readable. The next check compares every
    // byte.
    EXPECT_EQ(hexBytes(block.mid(36, imageLength)).left(300).toStdString(),
              hexBytes(c.image).left(300).toStdString());
    EXPECT_TRUE(block.mid(36, imageLength) == c.image);
}

// Creates one test instance per case, from index 0 up to the size of the list minus one.
INSTANTIATE_TEST_SUITE_P(Lines, HardeningPageText, testing::Range(0, int(cases().size())));

} // namespace
