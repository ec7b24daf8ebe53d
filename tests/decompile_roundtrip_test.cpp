// Round trip over generated projects: pages -> compile -> decompile ->
// compile gives the same block (time stamp aside), so a decompile never
// changes the data a PLC receives.
#include "compiler/initdatblkcompiler.h"

#include "block/blockreader.h"
#include "testproject.h"

#include <gtest/gtest.h>

#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

using Rng = std::mt19937;

// Both bounds are inclusive, so pick(rng, 0, 2) gives 0, 1 or 2. Each call advances the generator,
// so the order of the calls fixes what one seed produces.
int pick(Rng &rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// `format` must take exactly one long long. Callers widen int and quint32 values first, so
// "16#%llX" prints 0xFFFF as 16#FFFF with no sign extension.
QString fmt(const char *format, long long value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

// QString::number drops leading zeros: 5 gives 2#101 and 0 gives 2#0.
QString binary(quint32 v)
{
    return QStringLiteral("2#") + QString::number(v, 2);
}

// One string character or escape and the bytes it stands for.
QString stringPiece(Rng &rng, int *bytes)
{
    // Each entry stands for exactly one byte: a plain character, a named escape such as $N, or $
    // with two hex digits. Only the two-byte character below counts more.
    static const char *const pieces[] = {"A",  "z",  "7",  " ",   "$$",  "$'",  "$\"", "$N", "$l",
                                         "$T", "$r", "$P", "$00", "$1f", "$41", "$ff", "$80"};
    *bytes = 1;
    // About one piece in 21 is the character that takes two bytes in UTF-8.
    if (pick(rng, 0, 20) == 0) {
        *bytes = 2; // one character, two bytes in UTF-8
        return QString::fromUtf8("\xC3\xA4");
    }
    return QString::fromLatin1(pieces[pick(rng, 0, int(std::size(pieces)) - 1)]);
}

// `count` is a number of bytes, not characters. If the two-byte piece would overshoot the count
// with one byte left, it is replaced by x, so the literal always stands for exactly `count` bytes.
// A count of 0 gives just the two quotes.
QString chars(Rng &rng, int count, QChar quote)
{
    QString inner;
    int made = 0;
    while (made < count) {
        int bytes = 0;
        QString piece = stringPiece(rng, &bytes);
        if (made + bytes > count)
            piece = QStringLiteral("x"), bytes = 1;
        inner += piece;
        made += bytes;
    }
    return quote + inner + quote;
}

QString realLiteral(Rng &rng)
{
    // Cases 3 to 5 all fall to the default, so half of the reals come from random bit patterns.
    switch (pick(rng, 0, 5)) {
    case 0:
        return QStringList{QStringLiteral("INF"), QStringLiteral("+INF"), QStringLiteral("-INF")}
            .at(pick(rng, 0, 2));
    case 1:
        // A negative integer part gives a text such as -7.5, and 0 gives 0.5.
        return fmt("%lld.5", pick(rng, -100000, 100000));
    case 2:
        return fmt("1.0000001E%lld", pick(rng, -30, 30));
    default: {
        // Clearing bit 30 takes an all-ones exponent out of that range: 0x7F800000 becomes
        // 0x3F800000, which is 1.0.
        quint32 bits = quint32(rng());
        if ((bits & 0x7F800000u) == 0x7F800000u)
            bits &= 0xBFFFFFFFu; // no infinities or NaN here
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        char text[64];
        // The # flag keeps the decimal point. Nine significant digits are printed, and the G and g
        // forms vary the case of the exponent letter.
        std::snprintf(text, sizeof text, pick(rng, 0, 1) ? "%#.9G" : "%#.9g", double(value));
        QString literal = QString::fromLatin1(text);
        // With nine integer digits, %#.9g prints a text such as 123456792. with nothing behind the
        // point.
        if (literal.endsWith(QLatin1Char('.')))
            literal += QLatin1Char('0'); // the page syntax wants digits behind the point
        return literal;
    }
    }
}

// A value literal of the width and the bytes it occupies.
QString valueLiteral(Rng &rng, int width, bool allowEmpty, int *size)
{
    // Width 0, 1 and 2 give masks for one, two and four bytes, and `*size` below is 1, 2 or 4 to
    // match.
    const quint32 max = width == 0 ? 0xFFu : width == 1 ? 0xFFFFu : 0xFFFFFFFFu;
    // For a byte, half is 128, so the signed draw runs from -128 to 127. For a word it runs from
    // -32768 to 32767.
    const qint64 half = qint64(max / 2) + 1;
    const quint32 v = quint32(rng()) & max;
    *size = 1 << width;
    // The real case 6 can only be drawn for double words.
    switch (pick(rng, 0, width == 2 ? 6 : 5)) {
    case 0:
        return binary(v);
    case 1:
        return fmt(pick(rng, 0, 1) ? "16#%llX" : "16#%llx", v);
    case 2:
        return QString::number(v);
    case 3: {
        const qint64 s = std::uniform_int_distribution<qint64>(-half, half - 1)(rng);
        // Non-negative values get an explicit + so that they are written as signed literals, for
        // example +0.
        return s >= 0 ? fmt("+%lld", s) : fmt("%lld", s);
    }
    case 4:
        if (width == 0) {
            if (pick(rng, 0, 1)) {
                // A single-quoted byte string occupies exactly its n bytes, and n may be 0 only
                // for the last value of a line.
                const int n = pick(rng, allowEmpty ? 0 : 1, 6);
                *size = n;
                return chars(rng, n, QLatin1Char('\''));
            }
            const int n = pick(rng, 0, 8);
            *size = 1 + n;
            return chars(rng, n, QLatin1Char('"'));
        }
        // A word or double word string must hold exactly 2 or 4 bytes, matching `*size`.
        return chars(rng, *size, QLatin1Char('\''));
    case 5:
        // Masking to 0..127 gives small plain decimals that every width accepts.
        return QString::number(v & 0x7F);
    default:
        return realLiteral(rng);
    }
}

// The three containers are parallel and indexed by page number.
struct GeneratedProject {
    QStringList names;          // in project order
    QVector<QStringList> lines; // per page, in the order written
    QVector<QString> passwords; // empty: none
};

GeneratedProject generate(Rng &rng, bool *usesSymbol)
{
    GeneratedProject g;
    const int pageCount = pick(rng, 1, 6);
    for (int p = 0; p < pageCount; ++p) {
        g.names.append(QStringLiteral("PAGE%1").arg(p));
        g.lines.append(QStringList());
        // About one page in three gets a password of the form pwN.
        g.passwords.append(pick(rng, 0, 2) == 0 ? fmt("pw%lld", pick(rng, 0, 99999)) : QString());
    }
    // Lines in ascending addresses, each on a random page; a page may also
    // stay empty. Lines are shuffled inside each page afterwards.
    int address = pick(rng, 0, 3);
    // A count of 0 is possible, which leaves every page empty.
    const int lineCount = pick(rng, 0, 80);
    *usesSymbol = false;
    for (int l = 0; l < lineCount; ++l) {
        const int width = pick(rng, 0, 2);
        const int valueCount = pick(rng, 1, 4);
        QStringList values;
        int end = address;
        for (int i = 0; i < valueCount; ++i) {
            int size = 0;
            // An empty '' occupies nothing: only as the last value of a line,
            // so that no two values start at one address.
            const bool last = i == valueCount - 1;
            values.append(valueLiteral(rng, width, last, &size));
            end += size;
        }
        static const char *const letters[] = {"VB", "VW", "VD"};
        QString addressText = QString::fromLatin1(letters[width]) + QString::number(address);
        // At most one word line per project gets a symbol name, Speed_<address>. The test later
        // binds it to VW<address>.
        if (width == 1 && !*usesSymbol && pick(rng, 0, 4) == 0) {
            addressText = QStringLiteral("Speed_%1").arg(address);
            *usesSymbol = true;
        }
        const QString separator = pick(rng, 0, 1) ? QStringLiteral(", ") : QStringLiteral(" ");
        QString line = addressText + QStringLiteral("    ") + values.join(separator);
        if (pick(rng, 0, 5) == 0)
            line += QStringLiteral("   // note");
        g.lines[pick(rng, 0, pageCount - 1)].append(line);
        // The next line starts at least one byte further on, even when the line occupies nothing.
        // For example, a line at 10 holding only '' ends at 10, so the next starts at 11. Two
        // times in three there is no gap; otherwise a gap of 1 to 20 bytes follows.
        address = std::max(end, address + 1) + (pick(rng, 0, 2) ? 0 : pick(rng, 1, 20));
    }
    for (QStringList &lines : g.lines) {
        std::shuffle(lines.begin(), lines.end(), rng);
        // About one nonempty page in four gets a blank line at a random place.
        if (!lines.isEmpty() && pick(rng, 0, 3) == 0)
            lines.insert(pick(rng, 0, lines.size()), QString());
    }
    return g;
}

// Returns an empty array when readBlock rejects the block.
QByteArray sectionOf(const QByteArray &block)
{
    blockreader::BlockContents contents;
    if (!blockreader::readBlock(block, &contents))
        return QByteArray();
    return contents.section;
}

// The error and reserved counts are dropped; only the returned success is used.
bool compile(const TempProject &project, QByteArray *block)
{
    int errors = 0;
    int reserved = 0;
    return InitDatBlkCompiler::compilePrjInitDatBlock(project.path(), *block, nullptr, errors,
                                                      reserved);
}

// Lists each page as a header line plus its text. It serves both the failure messages and the
// fixed-point comparison below.
QString describe(const TempProject &project)
{
    QString text;
    for (const QString &name : project.pages())
        text += QStringLiteral("--- %1\n%2\n").arg(name, project.pageText(name));
    return text;
}

TEST(RoundTrip, CompileDecompileCompileGivesTheSameBlock)
{
    int valuesSeen = 0;
    // Fixed seeds 1 to 100 make any failure reproducible, and SCOPED_TRACE reports the failing
    // seed.
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        Rng rng(seed);
        bool usesSymbol = false;
        const GeneratedProject g = generate(rng, &usesSymbol);
        TempProject project;
        ASSERT_TRUE(project.isValid());
        for (int p = 0; p < g.names.size(); ++p) {
            ASSERT_TRUE(project.addPage(g.names[p], g.lines[p].join(QLatin1Char('\n'))));
            if (!g.passwords[p].isEmpty()) {
                ASSERT_TRUE(project.setPassword(g.names[p], g.passwords[p]));
            }
        }
        for (const QStringList &lines : g.lines) {
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1String("Speed_"))) {
                    // The symbol is the text before the first space. mid(6) strips "Speed_" and
                    // leaves the address digits, so Speed_12 maps to VW12.
                    const QString symbol = line.section(QLatin1Char(' '), 0, 0);
                    ASSERT_TRUE(project.setSymbol(symbol, QStringLiteral("VW") + symbol.mid(6)));
                }
            }
        }
        const QString original = describe(project);

        QByteArray first;
        ASSERT_TRUE(compile(project, &first)) << original.toStdString();
        ASSERT_TRUE(InitDatBlkCompiler::decompilePrjInitDatBlock(project.path(), first))
            << blockreader::firstFault(first).toStdString();
        EXPECT_EQ(project.pages(), g.names);
        const QString decompiled = describe(project);
        QByteArray second;
        ASSERT_TRUE(compile(project, &second)) << decompiled.toStdString();

        blockreader::BlockContents contents;
        ASSERT_TRUE(blockreader::readBlock(first, &contents));
        // The value counts are summed over all seeds for the final check that the generator really
        // produced enough values.
        valuesSeen += int(contents.valueCount);
        // This compares only the V memory image, imageLength bytes from offset 36, so an image
        // difference is reported on its own.
        EXPECT_EQ(first.mid(36, int(contents.imageLength)),
                  second.mid(36, int(contents.imageLength)));
        EXPECT_EQ(sectionOf(first), sectionOf(second)) << "original:\n"
                                                       << original.toStdString() << "decompiled:\n"
                                                       << decompiled.toStdString();
        EXPECT_EQ(withoutStamp(first), withoutStamp(second));

        // The decompiled text is a fixed point: decompiling again gives it back.
        ASSERT_TRUE(InitDatBlkCompiler::decompilePrjInitDatBlock(project.path(), second));
        EXPECT_EQ(describe(project), decompiled);
        // The loop stops at the first failing seed to keep the output to one project.
        if (HasFailure())
            break;
    }
    EXPECT_GT(valuesSeen, 1000);
}

} // namespace
