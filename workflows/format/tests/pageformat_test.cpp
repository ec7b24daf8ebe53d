// The page formatter: the canonical layout of each kind of line, and the
// promise that makes it safe to run on any page: the formatted pages compile
// to the same block bytes and give the same errors on the same lines as the
// pages as written, also when they are full of odd spacing.
#include "projectgenerator.h"

#include "codegen/pagecompiler.h"
#include "decompile/blockrender.h"
#include "syntax/parsedline.h"
#include "workflows/exchange/symbolscsv.h"
#include "workflows/format/pageformat.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace initdat;

namespace {

// One row of the line table: `name` names the test instance, `line` is the input, and `formatted`
// is the exact text that formatPageLine must return for it.
struct LineCase {
    const char *name;
    QString line;
    QString formatted;
};

// gtest finds this overload through argument-dependent lookup and uses it when a case fails. It
// prints only the case's name, not the raw bytes of the struct.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds the test strings from UTF-8 literals, so cases with characters beyond ASCII read as they
// are written in the source.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One-character strings for the cases that need a no-break space or a byte order mark. They are
// joined with the results of u().
const QString nbsp(QChar(0x00A0));
const QString bom(QChar(0xFEFF));

class FormatLine : public ::testing::TestWithParam<LineCase>
{
};

// Compares the whole result, so a wrong number of blanks or a dropped carriage return fails the
// case.
TEST_P(FormatLine, GivesTheCanonicalLayout)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(formatPageLine(c.line), c.formatted);
}

// Formatting a result again must change nothing. This holds both for lines the formatter rewrote
// and for lines it refused and returned as they were, such as the Kept cases below.
TEST_P(FormatLine, LeavesItsOwnResultAlone)
{
    const QString once = formatPageLine(GetParam().line);
    EXPECT_EQ(formatPageLine(once), once);
}

// The name lambda turns each LineCase::name into the gtest name, so names must be unique and use
// only letters, digits and underscores. A worked case: "VB0,,1,,, 2" cuts into the tokens VB0, 1
// and 2, and the empty fields between commas give no tokens. Laid out, that is "VB0", four blanks,
// "1", ", " and "2". The CheckFails cases show that lines the compile rejects are still laid out,
// since only their tokens count.
INSTANTIATE_TEST_SUITE_P(
    Lines, FormatLine,
    ::testing::Values(
        LineCase{"AlreadyCanonical", u("VW10    16#1234, -5"), u("VW10    16#1234, -5")},
        LineCase{"CommaWithoutBlank", u("VW10 16#1234,-5"), u("VW10    16#1234, -5")},
        LineCase{"BlanksAroundCommas", u("VB0 1 , 2 ,3"), u("VB0    1, 2, 3")},
        LineCase{"RunsOfCommas", u("VB0,,1,,, 2"), u("VB0    1, 2")},
        LineCase{"TabsAndTrailingBlanks", u("\t VB0\t1\t\t2   \t"), u("VB0    1, 2")},
        LineCase{"AddressAlone", u("  VB7  "), u("VB7")},
        LineCase{"FormsAndCaseKept", u("vw2   16#aB,2#0101 ,+7"), u("vw2    16#aB, 2#0101, +7")},
        LineCase{"RealsKept", u("VD0 1.50E+3   -INF"), u("VD0    1.50E+3, -INF")},
        LineCase{"SymbolFirst", u("MotorSpeed\t\t1500"), u("MotorSpeed    1500")},
        LineCase{"SymbolValueWithColon", u("VB0 Limit:max ,Name"), u("VB0    Limit:max, Name")},
        LineCase{"CommentAfterValues", u("VB0 1,2   // two  bytes  "),
                 u("VB0    1, 2 // two  bytes")},
        LineCase{"CommentTouchingValue", u("VB0 1//x"), u("VB0    1 //x")},
        LineCase{"CommentAfterAddressAlone", u("VB0   // nothing"), u("VB0 // nothing")},
        LineCase{"CommentTrailingTab", u("VB0 1 //c\t \t"), u("VB0    1 //c")},
        LineCase{"CommentOnly", u("   \t// just words \t "), u("// just words")},
        LineCase{"CommentOfSlashes", u("  ////"), u("////")}, LineCase{"Empty", u(""), u("")},
        LineCase{"BlanksOnly", u(" \t  "), u("")}, LineCase{"SeparatorsOnly", u(" ,, , "), u("")},
        LineCase{"SeparatorsBeforeComment", u(", , // c"), u("// c")},
        LineCase{"StringWithCommaAndBlank", u("VB4   \"a, b\"  'c d'"),
                 u("VB4    \"a, b\", 'c d'")},
        LineCase{"StringWithSlashes", u("VB4 \"x // y\",1"), u("VB4    \"x // y\", 1")},
        LineCase{"EscapedQuotes", u("VB4 \"a$\"b\" ,'$'' , \"$$\""),
                 u("VB4    \"a$\"b\", '$'', \"$$\"")},
        LineCase{"TabInsideQuotesKept", u("VB0\t'a\tb'\t1"), u("VB0    'a\tb', 1")},
        LineCase{"QuoteClosedInsideComment", u("VB0  'a, 5 // it's"), u("VB0    'a, 5 // it's")},
        LineCase{"UnclosedQuoteIsPlain", u("VB0 'abc,  5  //c"), u("VB0    'abc, 5 //c")},
        LineCase{"CheckFailsBadNumber", u("VB3   1.5.2 ,x"), u("VB3    1.5.2, x")},
        LineCase{"CheckFailsNotAnAddress", u("  foo  1"), u("foo    1")},
        LineCase{"CheckFailsOutOfRange", u("VW99999,1"), u("VW99999    1")},
        LineCase{"SingleSlashIsToken", u("VB0 1 /x/ 2"), u("VB0    1, /x/, 2")},
        LineCase{"OtherSpaceInsideToken", u("VB0 1") + nbsp + u("2"),
                 u("VB0    1") + nbsp + u("2")},
        LineCase{"LeadingOtherSpaceIgnoredByCompile", nbsp + u(" VB0  1"), u("VB0    1")},
        LineCase{"CarriageReturnEnding", u("VB0  1,2\r"), u("VB0    1, 2\r")},
        LineCase{"CarriageReturnAfterBlanks", u("VB0 1   \r"), u("VB0    1\r")},
        LineCase{"CarriageReturnAfterComment", u("VB0 1 // c \t\r"), u("VB0    1 // c\r")},
        LineCase{"CarriageReturnOnly", u("\r"), u("\r")},
        LineCase{"BlanksAndCarriageReturn", u("  \t \r"), u("\r")},
        LineCase{"CommentOnlyCarriageReturn", u("  // c  \r"), u("// c\r")},
        LineCase{"CarriageReturnInsideToken", u("VB0 1\r2  3"), u("VB0    1\r2, 3")},
        LineCase{"CarriageReturnsInComment", u("// a \r \r"), u("// a \r\r")},
        // A token that starts or ends with a space-like character only
        // because a comma stood beside it: laid out, that character would
        // reach the end of the text, and the compile would trim it away.
        LineCase{"KeptLeadingSpaceAfterComma", u(",") + nbsp + u("VW0 5"),
                 u(",") + nbsp + u("VW0 5")},
        LineCase{"KeptTrailingSpaceBeforeComma", u("VW0  5") + nbsp + u(","),
                 u("VW0  5") + nbsp + u(",")},
        LineCase{"KeptCarriageReturnBeforeComma", u("VW0  5\r,"), u("VW0  5\r,")},
        LineCase{"KeptAlsoWithCarriageReturnEnding", u("VW0  5") + nbsp + u(",\r"),
                 u("VW0  5") + nbsp + u(",\r")},
        LineCase{"LineFeedsMakeLines", u("VB0  1\n  VB1 2  "), u("VB0    1\nVB1    2")}),
    [](const ::testing::TestParamInfo<LineCase> &param) { return std::string(param.param.name); });

// Like LineCase, but for whole texts given to formatPageText.
struct TextCase {
    const char *name;
    QString text;
    QString formatted;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class FormatText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(FormatText, KeepsLinesAndEnds)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(formatPageText(c.text), c.formatted);
}

// "\n\n" holds three empty lines, and three empty lines come back. In
// ByteOrderMarkBeforeBlanksKept only the first line keeps its blanks, because gluing the mark to
// VB0 would change what a reader that keeps the mark sees; the second line is still formatted.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatText,
    ::testing::Values(
        TextCase{"Empty", u(""), u("")}, TextCase{"OnlyLineFeeds", u("\n\n"), u("\n\n")},
        TextCase{"FinalLineFeedKept", u("VB0 1\n  \nVB1 2\n"), u("VB0    1\n\nVB1    2\n")},
        TextCase{"NoFinalLineFeed", u("VB0 1\nVB1 2"), u("VB0    1\nVB1    2")},
        TextCase{"CarriageReturnLineEnds", u("VB0 1 \r\n//c  \r\n\r\nVB1,2\r\n"),
                 u("VB0    1\r\n//c\r\n\r\nVB1    2\r\n")},
        TextCase{"MixedLineEnds", u("VB0 1\r\nVB1 2\n"), u("VB0    1\r\nVB1    2\n")},
        TextCase{"ByteOrderMarkKept", bom + u("VB0  1\nVB1 2\n"), bom + u("VB0    1\nVB1    2\n")},
        TextCase{"ByteOrderMarkBeforeComment", bom + u("  // c  \n"), bom + u("// c\n")},
        TextCase{"ByteOrderMarkAlone", bom, bom},
        // A reader that keeps the mark sees it as a token of its own here;
        // moved against the address it would be part of the address.
        TextCase{"ByteOrderMarkBeforeBlanksKept", bom + u("  VB0 1\nVB1 2"),
                 bom + u("  VB0 1\nVB1    2")},
        TextCase{"ByteOrderMarkLaterIsText", u("VB0 1\n") + bom + u("VB1  2"),
                 u("VB0    1\n") + bom + u("VB1    2")}),
    [](const ::testing::TestParamInfo<TextCase> &param) { return std::string(param.param.name); });

// --- Compiling before and after ----------------------------------------------

using SymbolTable = QHash<QString, QString>;

// Pages that compile together into one block, with the table that the lookup answers from. The
// pointer is shared, so the corpus sets can all use one table and the lookup can hold on to it.
struct PageSet {
    QString name;
    QStringList texts;
    std::shared_ptr<SymbolTable> symbols = std::make_shared<SymbolTable>();
};

// Each text becomes one page, named P1, P2 and so on in list order. Every input other than the
// texts is fixed, so two outputs can differ only because their texts differ.
codegen::CompileOutput compile(const QStringList &texts, const std::shared_ptr<SymbolTable> &table)
{
    codegen::CompileInput input;
    for (int i = 0; i < texts.size(); ++i) {
        codegen::SourcePage page;
        page.name = QStringLiteral("P%1").arg(i + 1);
        page.text = texts.at(i);
        input.pages.append(page);
    }
    // The lambda copies the shared pointer, which keeps the table alive as long as the lookup. For
    // a name that is not in the table it returns symbolNotFound and leaves *standsFor untouched.
    input.lookup = [table](QString &name, QString *standsFor) {
        const auto it = table->constFind(name);
        if (it == table->constEnd())
            return syntax::symbolNotFound;
        *standsFor = it.value();
        return syntax::symbolFound;
    };
    input.vAreaSize = 65536;
    input.stamp = QByteArray("stamp-0123456789");
    input.collectValues = false;
    return codegen::compilePages(input);
}

// What a compile reports, without the columns (which move when blanks
// before a token go).
QStringList reported(const codegen::CompileOutput &output)
{
    // The outcome and error count come first, then one line per diagnostic in the compile's order,
    // then the notices. Because the lists are compared whole, the order of diagnostics must match
    // too.
    QStringList lines;
    lines.append(
        QStringLiteral("outcome %1, %2 errors").arg(int(output.outcome)).arg(output.errorCount));
    for (const codegen::Diagnostic &d : output.diagnostics)
        lines.append(QStringLiteral("page %1 line %2 code %3 token [%4] %5")
                         .arg(d.pageIndex)
                         .arg(d.line)
                         .arg(d.code)
                         .arg(d.token, d.text));
    lines.append(output.notices);
    return lines;
}

// Formats each page on its own, as formatPageText does for a single file.
QStringList formatAll(const QStringList &texts)
{
    QStringList formatted;
    for (const QString &text : texts)
        formatted.append(formatPageText(text));
    return formatted;
}

// The property under test: the formatted pages give the same reports and the same block bytes as
// the pages as written. They must also be a fixed point of formatting. `what` names the set in
// each failure message.
void expectSameCompile(const QStringList &texts, const std::shared_ptr<SymbolTable> &symbols,
                       const QString &what)
{
    const QStringList formatted = formatAll(texts);
    const codegen::CompileOutput before = compile(texts, symbols);
    const codegen::CompileOutput after = compile(formatted, symbols);
    EXPECT_EQ(reported(after), reported(before)) << what.toStdString();
    EXPECT_EQ(after.block, before.block) << what.toStdString();
    EXPECT_EQ(formatAll(formatted), formatted) << what.toStdString() << ": not idempotent";
}

// A file that cannot be opened gives a failed expectation and an empty text rather than stopping
// the test.
QString readText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The macro must be defined when the tests are built; the example and corpus folders are found
// under this root.
const QString sourceDir = QStringLiteral(INITDAT_SOURCE_DIR);

// Reads every *.txt page in name order, so page indices, and with them the page numbers in the
// reports, are the same on every run. The symbols come from symbols.csv; a parse failure reports
// its error text.
PageSet examplePages()
{
    PageSet set;
    set.name = QStringLiteral("examples");
    const QDir dir(sourceDir + QStringLiteral("/examples/pages"));
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        set.texts.append(readText(dir.filePath(name)));
    QList<PrjSymbolEntry> symbols;
    int line = 0;
    QString error;
    EXPECT_TRUE(parseSymbolsCsv(readText(sourceDir + QStringLiteral("/examples/symbols.csv")),
                                &symbols, &line, &error))
        << error.toStdString();
    for (const PrjSymbolEntry &symbol : symbols)
        set.symbols->insert(symbol.name, symbol.text);
    return set;
}

// Builds the generator's full set of pages. Each symbol pair is inserted as name (first) and the
// text it stands for (second).
PageSet generatedPages()
{
    PageSet set;
    set.name = QStringLiteral("generated");
    for (int i = 0; i < projectgenerator::fullPageCount; ++i)
        set.texts.append(projectgenerator::pageText(i));
    for (const auto &symbol : projectgenerator::symbols())
        set.symbols->insert(symbol.first, symbol.second);
    return set;
}

// The inputs the line fuzzer keeps, each a page, in pages of as many as a
// block holds; with the fuzzer's symbols.
QVector<PageSet> corpusPages()
{
    // One table shared by every corpus set. Its names stand for an address, a number, a real and
    // two quoted texts, so corpus lines that use them reach each kind of value.
    auto symbols = std::make_shared<SymbolTable>(SymbolTable{
        {QStringLiteral("Speed"), QStringLiteral("VW4")},
        {QStringLiteral("Limit"), QStringLiteral("100")},
        {QStringLiteral("Real"), QStringLiteral("1.5e3")},
        {QStringLiteral("Name"), QStringLiteral("'AB'")},
        {QStringLiteral("Text"), QStringLiteral("\"a$Nb\"")},
        {QStringLiteral("Home"), QStringLiteral("VB1")},
    });
    QVector<PageSet> sets;
    const QDir dir(sourceDir + QStringLiteral("/fuzz/corpus/line"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < names.size(); ++i) {
        // A new set starts every hundred files: 250 files, for example, give sets of 100, 100 and
        // 50. Each set is named after its first file.
        if (i % 100 == 0) {
            sets.append(PageSet());
            sets.last().name = QStringLiteral("corpus from %1").arg(names.at(i));
            sets.last().symbols = symbols;
        }
        sets.last().texts.append(readText(dir.filePath(names.at(i))));
    }
    return sets;
}

// The same lines with the same tokens, laid out badly: blanks, tabs and
// commas of random kinds and lengths between the tokens, before the first
// and after the last, and before and after the comment. With `oddSpaces`,
// some gaps also hold characters that are white space to the compile's trim
// but no separator (no-break space, vertical tab, form feed, carriage
// return): they stick to a token, or are trimmed away at the ends.
class MessyLayout
{
public:
    // A fixed seed makes the messy texts the same on every run, so a failure can be repeated.
    explicit MessyLayout(unsigned seed, bool oddSpaces = false)
        : m_random(seed), m_oddSpaces(oddSpaces)
    {
    }

    // Splits at line feeds and joins with `lineEnd`, so "\r\n" gives carriage-return line ends
    // with no final line end. An empty line can come back as blanks, which the formatter must turn
    // back into an empty line.
    QString text(const QString &text, const QString &lineEnd = QStringLiteral("\n"))
    {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = messyLine(line);
        return lines.join(lineEnd);
    }

private:
    // No entry in the list with commas is empty, so ordinary gaps never let two tokens touch and
    // merge. The odd gaps may hold no comma at all: then a token absorbs the character, which
    // changes the tokens but not the property under test.
    QString gap(bool commas)
    {
        static const char *const withCommas[] = {" ",   "\t", ",",     " , ",
                                                 "\t,", ",,", "  \t ", ", ,"};
        static const char *const blanks[] = {"", " ", "\t", "  ", " \t\t "};
        static const char *const odd[] = {"\xc2\xa0,", ",\xc2\xa0", "\r,",
                                          ", \v",      "\f",        "\xc2\xa0"};
        if (m_oddSpaces && pick(4) == 0)
            return QString::fromUtf8(odd[pick(6)]);
        return commas ? QLatin1String(withCommas[pick(8)]) : QLatin1String(blanks[pick(5)]);
    }

    // Returns a number from 0 to n - 1. For example, pick(4) == 0 holds about one time in four.
    int pick(int n) { return int(m_random() % unsigned(n)); }

    // The tokens are cut with the same line checker and arguments that the formatter uses, and the
    // comment is found separately. About one line in eight is returned as written, so untouched
    // lines are mixed in with messy ones.
    QString messyLine(const QString &line)
    {
        syntax::parseLine(line, syntax::SymbolLookup(), 0, &m_parsed);
        const int commentAt = findCommentPosition(line);
        if (pick(8) == 0)
            return line;
        QString out = gap(false);
        for (int i = 0; i < m_parsed.tokens.size(); ++i) {
            if (i > 0)
                out += gap(true);
            // The token's text is taken from the line at textOffset plus its start, the same way
            // the formatter takes it.
            out += line.mid(m_parsed.textOffset + m_parsed.tokens.at(i).start,
                            m_parsed.tokens.at(i).length);
        }
        // The comment is copied up to the end of the line, with its trailing blanks and any
        // carriage return, and another gap may follow it.
        if (commentAt >= 0)
            out += gap(false) + line.mid(commentAt);
        return out + gap(false);
    }

    std::mt19937 m_random;
    bool m_oddSpaces = false;
    // Reused from line to line to keep its storage.
    syntax::ParsedLine m_parsed;
};

// Puts one mark in front of the whole text, so only its first line starts with the mark.
QString withByteOrderMark(const QString &text)
{
    return bom + text;
}

// Removes one leading mark from each text, as the readers of page files do. The list is taken by
// value, so the caller's list stays as it was.
QStringList withoutByteOrderMarks(QStringList texts)
{
    for (QString &text : texts) {
        if (text.startsWith(bom))
            text.remove(0, 1);
    }
    return texts;
}

// Real pages as written: the formatter must change nothing that the compile sees.
TEST(FormatPages, ExamplesAndGeneratedPagesCompileAlike)
{
    for (const PageSet &set : {examplePages(), generatedPages()}) {
        ASSERT_FALSE(set.texts.isEmpty()) << set.name.toStdString();
        // The property means something only for pages that make a block.
        EXPECT_TRUE(compile(set.texts, set.symbols).success()) << set.name.toStdString();
        expectSameCompile(set.texts, set.symbols, set.name);
    }
}

// Each corpus set must produce diagnostics, so that the comparison covers reports of faulty lines,
// line by line.
TEST(FormatPages, CorpusLinesCompileAlike)
{
    const QVector<PageSet> sets = corpusPages();
    ASSERT_FALSE(sets.isEmpty());
    for (const PageSet &set : sets) {
        EXPECT_FALSE(compile(set.texts, set.symbols).diagnostics.isEmpty())
            << set.name.toStdString() << ": the corpus should hold faulty lines";
        expectSameCompile(set.texts, set.symbols, set.name);
    }
}

TEST(FormatPages, MessyLayoutsCompileAlike)
{
    // The example and generated sets come first, then every corpus set.
    QVector<PageSet> sets = corpusPages();
    sets.prepend(generatedPages());
    sets.prepend(examplePages());
    MessyLayout messy(20261214);
    MessyLayout odd(1214, true);
    for (const PageSet &set : sets) {
        // Rounds 0 to 2 use the plain messy layout and round 3 uses odd spaces. Each generator
        // keeps one random stream across all sets and rounds, so the rounds differ from one
        // another.
        for (int round = 0; round < 4; ++round) {
            QStringList texts;
            for (const QString &text : set.texts)
                texts.append(round < 3 ? messy.text(text) : odd.text(text));
            expectSameCompile(texts, set.symbols,
                              QStringLiteral("%1, messy round %2").arg(set.name).arg(round));
        }
    }
}

TEST(FormatPages, CarriageReturnLineEndsCompileAlike)
{
    QVector<PageSet> sets = corpusPages();
    sets.prepend(generatedPages());
    sets.prepend(examplePages());
    MessyLayout messy(7, true);
    for (const PageSet &set : sets) {
        QStringList texts;
        for (const QString &text : set.texts)
            texts.append(messy.text(text, QStringLiteral("\r\n")));
        expectSameCompile(texts, set.symbols, set.name + QStringLiteral(", CRLF"));
        // The line ends stay what they were.
        for (const QString &formatted : formatAll(texts))
            EXPECT_EQ(formatted.count(QStringLiteral("\r\n")), formatted.count(QLatin1Char('\n')));
    }
}

// Readers of page files drop a leading byte order mark; a compile of the
// text as it stands keeps it. The formatted pages must agree either way.
TEST(FormatPages, ByteOrderMarkPagesCompileAlikeWithAndWithoutTheMark)
{
    // First the texts are compared with the mark kept. Then the mark is stripped from both the
    // texts and their formatted versions, as a reader of page files would, and the two compiles
    // must still agree.
    QVector<PageSet> sets = corpusPages();
    sets.prepend(examplePages());
    MessyLayout messy(99, true);
    for (const PageSet &set : sets) {
        QStringList texts;
        for (const QString &text : set.texts)
            texts.append(withByteOrderMark(messy.text(text)));
        expectSameCompile(texts, set.symbols, set.name + QStringLiteral(", with the mark"));
        const QStringList formatted = formatAll(texts);
        for (const QString &text : formatted)
            EXPECT_TRUE(text.startsWith(bom));
        const codegen::CompileOutput before = compile(withoutByteOrderMarks(texts), set.symbols);
        const codegen::CompileOutput after = compile(withoutByteOrderMarks(formatted), set.symbols);
        EXPECT_EQ(reported(after), reported(before)) << set.name.toStdString();
        EXPECT_EQ(after.block, before.block) << set.name.toStdString();
    }
}

// Pages whose tokens are plain come out the same however they were laid
// out: the layout depends on the tokens and comments alone.
TEST(FormatPages, AnyLayoutOfPlainPagesGivesOneText)
{
    // Only the plain layout is used here, since odd spaces can join tokens and so change the
    // canonical text. The carriage-return version must equal the canonical text with each line
    // feed replaced by "\r\n", because a carriage return that ends a line stays at its end.
    MessyLayout messy(31);
    for (const PageSet &set : {examplePages(), generatedPages()}) {
        for (const QString &text : set.texts) {
            const QString canonical = formatPageText(text);
            EXPECT_EQ(formatPageText(messy.text(text)), canonical);
            EXPECT_EQ(formatPageText(messy.text(text, QStringLiteral("\r\n"))),
                      QString(canonical).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        }
    }
}

// The decompiler writes the canonical layout: its pages need no formatting.
TEST(FormatPages, DecompiledPagesAreAlreadyFormatted)
{
    // The generated pages are compiled and the block is rendered back into pages; every rendered
    // page must come out of formatPageText unchanged.
    const PageSet set = generatedPages();
    const codegen::CompileOutput output = compile(set.texts, set.symbols);
    ASSERT_TRUE(output.success());
    const decompile::RenderOutput rendered = decompile::renderBlock(output.block);
    ASSERT_TRUE(rendered.success);
    ASSERT_EQ(rendered.pages.size(), set.texts.size());
    for (const decompile::RenderedPage &page : rendered.pages)
        EXPECT_EQ(formatPageText(page.text), page.text) << page.name.toStdString();
}

// A long line is formatted in one go, without a cost that grows faster than
// the line.
TEST(FormatPages, VeryLongLines)
{
    QString values;
    QString expected = QStringLiteral("VB0    ");
    // Each value adds " ,\t1". The expected text puts the first 1 after four blanks and joins the
    // remaining 199999 with ", ". Only the result is checked; a formatter whose cost grew faster
    // than the line would show up as a slow run.
    for (int i = 0; i < 200000; ++i) {
        values += QStringLiteral(" ,\t1");
        expected += i == 0 ? QStringLiteral("1") : QStringLiteral(", 1");
    }
    EXPECT_EQ(formatPageLine(QStringLiteral("VB0") + values), expected);
    // A quote that never closes, and one line of nothing but separators.
    const QString unclosed = QStringLiteral("VB0 '") + QString(300000, QLatin1Char('a'));
    // The quote never closes, so "'aaa…" is one token. The result is "VB0" (mid(0, 3)), four
    // blanks, and the line from that quote on (mid(4)), which drops the single blank in between.
    EXPECT_EQ(formatPageLine(unclosed),
              unclosed.mid(0, 3) + QStringLiteral("    ") + unclosed.mid(4));
    // A line of nothing but commas has no tokens and no comment, so it becomes empty.
    EXPECT_EQ(formatPageLine(QString(500000, QLatin1Char(','))), QString());
}

} // namespace
