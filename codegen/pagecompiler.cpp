// The page compiler: checks every line of every page, places all values into
// one V image, and assembles the compiled block when no line anywhere is
// wrong.
//
// Two passes. The first checks each line on its own (line checker); only when
// every line passed does the second place the values byte by byte, which
// finds what only the whole project shows: a byte assigned twice and a byte
// beyond V memory.
#include "codegen/pagecompiler.h"

#include "block/blockformat.h"
#include "block/blockwriter.h"
#include "syntax/borrowedline.h"
#include "syntax/errorcodes.h"

#include <prjconvert.h>

#include <QObject>

#include <algorithm>
#include <memory>
#include <vector>

namespace codegen {
namespace {

constexpr int addressSpace = blockformat::maxVImageSize; // table entries: VB0 .. VB65535

// Per-byte state of one compile, indexed by V address, as large as the V
// memory of the PLC (at most the 65536 bytes a block can hold).
struct WorkTables {
    explicit WorkTables(int size)
        : usedMap(size_t(size), 0), firstSite(new int[size_t(std::max(size, 1))]),
          image(size_t(size), '\0')
    {
    }
    std::vector<quint8> usedMap; // 1 once a value has assigned the byte
    // The value that assigned a byte (index into the checked values); read
    // only where usedMap is set, so never cleared.
    std::unique_ptr<int[]> firstSite;
    // The V image under construction. Bytes no value assigns stay 0, which is
    // what filling the gaps with zeros after every value would give.
    std::vector<char> image;
};

// A checked line that places values, kept from the first pass to the second
// in compact form: its values' bytes lie in one pool.
struct CheckedLine {
    int page = 0;
    int number = 0;    // 1-based line number
    int lineStart = 0; // offset of the line in its page text
    int startAddress = 0;
    int firstValue = 0; // index of its first value
    int valueCount = 0;
};

struct CheckedValue {
    int line = 0; // index of its line
    int byteOffset = 0;
    int byteCount = 0;
    quint8 tag = 0;
    quint8 stringLength = 0;
    int column = 0; // 1-based
    int tokenLength = 0;
};

class Compiler
{
public:
    Compiler(const CompileInput &input, CompileOutput *output, bool makeBlock = true,
             int keepDiagnostics = 0)
        : in(input), out(*output), withBlock(makeBlock), diagnosticLimit(keepDiagnostics)
    {
    }
    void run();

private:
    bool refuseOversizedProject();
    bool refuse(const QString &notice);
    bool abortUnreadable();
    void reserveForText();
    bool checkAllLines();
    void checkPage(int page);
    void checkOneLine(int page, int number, int lineStart, const syntax::ParsedLine &parsed);
    void keepLine(int page, int number, int lineStart, const syntax::ParsedLine &parsed);
    bool placeAllValues();
    void placeLine(const CheckedLine &line);
    bool placeValue(int valueIndex, int *address);
    bool placeByte(int valueIndex, char byte, int address);
    bool placeWhole(int valueIndex, const char *bytes, int count, int address);
    void collect(int valueIndex, int start);
    void report(int code, int page, int line, int column, const QString &token);
    void reportAt(int code, int valueIndex);
    bool full() const;
    QString tokenOf(const CheckedValue &value) const;
    void assemble();
    void fillPageEntries(PageEntry *entries) const;

    const CompileInput &in;
    CompileOutput &out;
    // False for a check: the value records, page section and block that only
    // the block needs are not made.
    const bool withBlock;
    // Diagnostics kept at most (0: all); errors beyond it are only counted.
    const int diagnosticLimit;
    int pageCount = 0;
    int addressLimit = 0;
    QVector<QByteArray> localNames;
    std::vector<CheckedLine> lines;
    std::vector<CheckedValue> values;
    std::vector<int> pageFirstLine; // per page, and one past the last
    std::vector<char> pool;
    std::unique_ptr<WorkTables> tables;
    int highestAddress = 0;
    int imageLength = 0;
    int valueCount = 0;
    std::vector<ValueRecord> records;
};

void Compiler::run()
{
    pageCount = in.pages.size();
    if (refuseOversizedProject())
        return;
    // Bytes beyond the work tables are out of range whatever the PLC says.
    addressLimit = std::clamp(in.vAreaSize, 0, addressSpace);
    if (!checkAllLines())
        return;
    if (out.diagnostics.isEmpty() && !placeAllValues())
        return;
    if (!out.diagnostics.isEmpty()) {
        out.outcome = CompileOutput::LineErrors;
        out.notices.append(QObject::tr("Block Size = 0 (bytes), %1 errors.")
                               .arg(in.priorErrorCount + out.errorCount));
        return;
    }
    if (in.stampUnreadable) {
        abortUnreadable();
        return;
    }
    assemble();
}

bool Compiler::refuse(const QString &notice)
{
    ++out.errorCount;
    out.notices.append(notice);
    out.outcome = CompileOutput::Refused;
    return true;
}

// A project the block cannot describe is refused as a whole, with one error.
bool Compiler::refuseOversizedProject()
{
    if (pageCount > blockformat::maxPages) {
        return refuse(QObject::tr("The project has %1 data pages, more than the %2 a compiled "
                                  "block can hold; nothing was compiled.")
                          .arg(pageCount)
                          .arg(blockformat::maxPages));
    }
    localNames.reserve(pageCount);
    for (const SourcePage &page : in.pages) {
        localNames.append(page.name.toLocal8Bit());
        const int nameBytes = localNames.last().size();
        if (nameBytes > blockformat::maxPageNameLength) {
            return refuse(QObject::tr("The data page name \"%1\" is %2 bytes long, more than the "
                                      "%3 a compiled block can hold; nothing was compiled.")
                              .arg(page.name, QString::number(nameBytes),
                                   QString::number(blockformat::maxPageNameLength)));
        }
    }
    return false;
}

bool Compiler::abortUnreadable()
{
    out.outcome = CompileOutput::Unreadable;
    out.notices.append(unreadableProjectNotice());
    return false;
}

bool Compiler::full() const
{
    return diagnosticLimit > 0 && out.diagnostics.size() >= diagnosticLimit;
}

void Compiler::report(int code, int page, int line, int column, const QString &token)
{
    if (full()) {
        ++out.errorCount;
        return;
    }
    Diagnostic d;
    d.pageIndex = page;
    d.pageName = in.pages.at(page).name;
    d.line = line;
    d.column = column;
    d.code = code;
    d.token = token;
    d.message = errorMessage(code);
    d.text = QObject::tr("Init V Data Page ") + QString::fromLocal8Bit(localNames.at(page)) +
             QObject::tr(":line %1,").arg(line) + d.message;
    ++out.errorCount;
    out.diagnostics.append(d);
}

void Compiler::reportAt(int code, int valueIndex)
{
    const CheckedValue &value = values[size_t(valueIndex)];
    const CheckedLine &line = lines[size_t(value.line)];
    report(code, line.page, line.number, value.column, full() ? QString() : tokenOf(value));
}

// The token as the line checker saw it: tabs as blanks.
QString Compiler::tokenOf(const CheckedValue &value) const
{
    const CheckedLine &line = lines[size_t(value.line)];
    QString token =
        in.pages.at(line.page).text.mid(line.lineStart + value.column - 1, value.tokenLength);
    return token.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

// --- First pass: check every line ------------------------------------------

// Compact records reserved once for the whole text: a value takes at least
// two characters with its separator.
void Compiler::reserveForText()
{
    qint64 characters = 0;
    for (const SourcePage &page : in.pages)
        characters += page.text.size();
    const size_t estimate = size_t(std::min<qint64>(characters, 1 << 24));
    values.reserve(estimate / 8);
    lines.reserve(estimate / 32);
    pool.reserve(estimate / 4);
}

bool Compiler::checkAllLines()
{
    reserveForText();
    pageFirstLine.assign(size_t(pageCount) + 1, 0);
    for (int i = 0; i < pageCount; ++i) {
        if (in.pages.at(i).textUnreadable)
            return abortUnreadable();
        pageFirstLine[size_t(i)] = int(lines.size());
        checkPage(i);
    }
    pageFirstLine[size_t(pageCount)] = int(lines.size());
    return true;
}

void Compiler::checkPage(int page)
{
    const QString &text = in.pages.at(page).text;
    syntax::ParsedLine parsed;
    parsed.keepValueTexts = false; // placement takes the bytes alone
    int number = 1;
    int from = 0;
    for (;;) {
        const int end = text.indexOf(QLatin1Char('\n'), from);
        const int length = (end < 0 ? text.size() : end) - from;
        syntax::parseBorrowedLine(text.constData() + from, length, in.lookup, in.vAreaSize,
                                  &parsed);
        checkOneLine(page, number, from, parsed);
        if (end < 0)
            break;
        from = end + 1;
        ++number;
    }
}

void Compiler::checkOneLine(int page, int number, int lineStart, const syntax::ParsedLine &parsed)
{
    if (parsed.code != InitDatOk) {
        report(parsed.code, page, number, parsed.column(parsed.failedToken),
               parsed.tokenText(parsed.failedToken));
        return;
    }
    if (!parsed.hasData())
        return;
    // A row of characters at a byte address longer than 255 bytes cannot be
    // described by the block's one-byte string length.
    for (int k = 0; k < parsed.values.size(); ++k) {
        const syntax::ParsedValue &value = parsed.values.at(k);
        if (value.tag == blockformat::TagByteChars &&
            value.bytes.size() > blockformat::maxStringLength) {
            report(InitDatErrStringLength, page, number, parsed.column(k + 1),
                   parsed.tokenText(k + 1));
            return;
        }
    }
    keepLine(page, number, lineStart, parsed);
}

void Compiler::keepLine(int page, int number, int lineStart, const syntax::ParsedLine &parsed)
{
    CheckedLine line;
    line.page = page;
    line.number = number;
    line.lineStart = lineStart;
    // An address beyond the tables starts at their end, so that its first
    // byte fails the range check.
    line.startAddress = int(std::min<qint64>(parsed.startAddress, addressSpace));
    line.firstValue = int(values.size());
    line.valueCount = parsed.values.size();
    for (int k = 0; k < parsed.values.size(); ++k) {
        const syntax::ParsedValue &source = parsed.values.at(k);
        CheckedValue value;
        value.line = int(lines.size());
        value.byteOffset = int(pool.size());
        value.byteCount = source.bytes.size();
        value.tag = source.tag;
        value.stringLength = source.stringLength;
        value.column = parsed.column(k + 1);
        value.tokenLength = parsed.tokens.at(k + 1).length;
        pool.insert(pool.end(), source.bytes.cbegin(), source.bytes.cend());
        values.push_back(value);
    }
    lines.push_back(line);
}

// --- Second pass: place every value ----------------------------------------

bool Compiler::placeAllValues()
{
    tables = std::make_unique<WorkTables>(addressLimit);
    if (in.collectValues)
        out.values.reserve(int(values.size()));
    records.reserve(values.size());
    for (int i = 0; i < pageCount; ++i) {
        // Properties that cannot be read would drop the page's password from
        // the block without a word.
        if (in.pages.at(i).propertiesUnreadable)
            return abortUnreadable();
        for (int l = pageFirstLine[size_t(i)]; l < pageFirstLine[size_t(i) + 1]; ++l)
            placeLine(lines[size_t(l)]);
    }
    return true;
}

void Compiler::placeLine(const CheckedLine &line)
{
    int address = line.startAddress;
    valueCount += line.valueCount;
    for (int k = 0; k < line.valueCount; ++k) {
        if (!placeValue(line.firstValue + k, &address))
            return;
    }
}

// Places one value at `*address` and moves it on; false when the rest of the
// line is abandoned.
bool Compiler::placeValue(int valueIndex, int *address)
{
    const CheckedValue &value = values[size_t(valueIndex)];
    const int start = *address;
    // A value of no bytes is placed nowhere, but its descriptor still names
    // its address: keep that inside the tables.
    if (value.byteCount == 0 && start >= addressSpace) {
        reportAt(InitDatErrAddressRange, valueIndex);
        return false;
    }
    const char *bytes = pool.data() + value.byteOffset;
    if (placeWhole(valueIndex, bytes, value.byteCount, *address)) {
        *address += value.byteCount;
    } else {
        for (int i = 0; i < value.byteCount; ++i) {
            if (!placeByte(valueIndex, bytes[i], *address))
                return false;
            ++*address;
        }
    }
    if (!out.diagnostics.isEmpty())
        return true;
    // Every byte up to the highest one assigned belongs to the image, even
    // when only a value of no bytes was met so far. A value of no bytes also
    // keeps its place in the descriptor stream: the image reaches up to its
    // address, or the gap bytes before its descriptor would run past the end
    // of the image and the block could not be decompiled.
    imageLength = std::max({imageLength, highestAddress + 1, start});
    collect(valueIndex, start);
    return true;
}

void Compiler::collect(int valueIndex, int start)
{
    const CheckedValue &value = values[size_t(valueIndex)];
    const CheckedLine &line = lines[size_t(value.line)];
    ValueRecord record;
    record.startAddress = start;
    record.length = value.byteCount;
    record.typeTag = char(value.tag);
    record.stringLength = value.stringLength;
    record.continuation = valueIndex > line.firstValue ? 1 : 0;
    record.pageIndex = quint8(line.page & 0xFF);
    if (withBlock)
        records.push_back(record);
    if (!in.collectValues)
        return;
    PlacedValue placed;
    placed.address = start;
    placed.length = record.length;
    placed.tag = value.tag;
    placed.stringLength = value.stringLength;
    placed.continuation = record.continuation;
    placed.pageIndex = line.page;
    placed.line = line.number;
    placed.column = value.column;
    placed.token = tokenOf(value);
    out.values.append(placed);
}

// Places every byte of a value at once where none can fail: all inside V
// memory and none assigned before. False, with nothing placed, otherwise:
// placeByte then reports the first byte that fails, as it would alone.
bool Compiler::placeWhole(int valueIndex, const char *bytes, int count, int address)
{
    WorkTables &t = *tables;
    if (count == 0 || count > addressLimit - address)
        return false;
    const quint8 *used = t.usedMap.data() + address;
    for (int i = 0; i < count; ++i) {
        if (used[i])
            return false;
    }
    const size_t base = size_t(address);
    for (size_t i = 0; i < size_t(count); ++i) {
        t.image[base + i] = bytes[i];
        t.usedMap[base + i] = 1;
        t.firstSite[base + i] = valueIndex;
    }
    imageLength = std::max(imageLength, address + count);
    highestAddress = std::max(highestAddress, address + count - 1);
    return true;
}

// False (reported) for a byte beyond V memory or one assigned before.
bool Compiler::placeByte(int valueIndex, char byte, int address)
{
    WorkTables &t = *tables;
    if (address >= addressLimit) {
        reportAt(InitDatErrAddressRange, valueIndex);
        return false;
    }
    if (t.usedMap[address]) {
        // Both assignments are reported, the earlier first.
        reportAt(InitDatErrOverlap, t.firstSite[address]);
        reportAt(InitDatErrOverlap, valueIndex);
        return false;
    }
    t.image[address] = byte;
    t.usedMap[address] = 1;
    t.firstSite[address] = valueIndex;
    imageLength = std::max(imageLength, address + 1);
    highestAddress = std::max(highestAddress, address);
    return true;
}

// --- Assembly --------------------------------------------------------------

void Compiler::fillPageEntries(PageEntry *entries) const
{
    for (int i = 0; i < pageCount; ++i) {
        const SourcePage &page = in.pages.at(i);
        PageEntry &entry = entries[i];
        entry.name = localNames.at(i);
        entry.nameLength = quint8(entry.name.size() & 0xFF);
        if (page.passwordEnabled) {
            const QString password = page.password.leftJustified(4, QLatin1Char(' '), true);
            entry.password = encodePwdLen4(password.toUpper().toLocal8Bit());
            entry.passwordFlag = blockformat::passwordEnabledFlag;
        } else {
            entry.password = QByteArray(blockformat::pagePasswordSize, '\0');
            entry.passwordFlag = 0;
        }
        entry.pageIndex = quint16(i);
    }
}

void Compiler::assemble()
{
    if (!tables)
        tables = std::make_unique<WorkTables>(addressLimit);
    std::vector<PageEntry> entries(size_t(std::max(pageCount, 1)));
    fillPageEntries(entries.data());
    // Every placed byte lies below the V memory size, and so does the address
    // of a value of no bytes (at most one past the last byte).
    Q_ASSERT(imageLength <= addressLimit);
    out.image = QByteArray(tables->image.data(), imageLength);
    out.usedMap = QByteArray(reinterpret_cast<const char *>(tables->usedMap.data()), imageLength);
    if (withBlock) {
        blockwriter::sortAndFillGaps(records);
        out.pageSection = blockwriter::buildPageSectionFromRecords(entries.data(), pageCount,
                                                                   valueCount, records);
        out.block = blockwriter::assembleBlock(in.stamp, out.image, out.pageSection);
    }
    out.valueCount = valueCount;
    out.notices.append(QObject::tr("Block Size = %1 (bytes), 0 errors.").arg(out.image.size()));
    out.outcome = CompileOutput::Compiled;
}

} // namespace

QString unreadableProjectNotice()
{
    return QObject::tr("Project file does not exist or is destroyed and process aborts.");
}

CompileOutput compilePages(const CompileInput &input)
{
    CompileOutput output;
    Compiler(input, &output).run();
    return output;
}

CompileOutput checkPages(const CompileInput &input, int diagnosticLimit)
{
    CompileOutput output;
    Compiler(input, &output, false, qMax(0, diagnosticLimit)).run();
    return output;
}

} // namespace codegen
