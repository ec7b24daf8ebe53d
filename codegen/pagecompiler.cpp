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
#include "syntax/errorcodes.h"

#include <prjconvert.h>

#include <QObject>

#include <algorithm>
#include <memory>
#include <vector>

namespace codegen {
namespace {

constexpr int addressSpace = blockformat::maxVImageSize; // table entries: VB0 .. VB65535

// Per-byte state of one compile, indexed by V address: one heap block,
// cleared once when it is created.
struct WorkTables {
    quint8 usedMap[addressSpace]; // 1 once a value has assigned the byte
    int firstSite[addressSpace];  // the value that assigned it (index into the sites)
    // The V image under construction. Bytes no value assigns stay 0, which is
    // what filling the gaps with zeros after every value would give.
    char image[addressSpace];
};

// A checked line that places values, kept from the first pass to the second.
struct CheckedLine {
    int number = 0; // 1-based line number
    syntax::ParsedLine parsed;
};

// The value token that assigned a byte: page, checked line, token index.
struct Site {
    int page;
    int slot;
    int token;
};

class Compiler
{
public:
    Compiler(const CompileInput &input, CompileOutput *output) : in(input), out(*output) {}
    void run();

private:
    bool refuseOversizedProject();
    bool refuse(const QString &notice);
    bool abortUnreadable();
    bool checkAllLines();
    void checkPage(int page);
    void checkOneLine(int page, int number, const QString &line, syntax::ParsedLine &parsed);
    bool placeAllValues();
    void placeLine(int page, int slot);
    bool placeValue(int page, int slot, int valueIndex, int *address);
    bool placeByte(const Site &site, char byte, int address);
    void report(int code, int page, int line, int column, const QString &token);
    void reportAt(int code, const Site &site);
    void assemble();
    void fillPageEntries(PageEntry *entries) const;

    const CompileInput &in;
    CompileOutput &out;
    int pageCount = 0;
    int addressLimit = 0;
    QVector<QByteArray> localNames;
    std::vector<std::vector<CheckedLine>> checked;
    std::vector<Site> sites;
    std::unique_ptr<WorkTables> tables;
    int highestAddress = 0;
    int imageLength = 0;
    int valueCount = 0;
    QList<ValueRecord> records;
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

void Compiler::report(int code, int page, int line, int column, const QString &token)
{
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

void Compiler::reportAt(int code, const Site &site)
{
    const CheckedLine &line = checked[size_t(site.page)][size_t(site.slot)];
    report(code, site.page, line.number, line.parsed.column(site.token),
           line.parsed.tokenText(site.token));
}

// --- First pass: check every line ------------------------------------------

bool Compiler::checkAllLines()
{
    checked.resize(size_t(pageCount));
    for (int i = 0; i < pageCount; ++i) {
        if (in.pages.at(i).textUnreadable)
            return abortUnreadable();
        checkPage(i);
    }
    return true;
}

void Compiler::checkPage(int page)
{
    const QString &text = in.pages.at(page).text;
    syntax::ParsedLine parsed;
    int number = 1;
    int from = 0;
    for (;;) {
        const int end = text.indexOf(QLatin1Char('\n'), from);
        const int length = (end < 0 ? text.size() : end) - from;
        checkOneLine(page, number, text.mid(from, length), parsed);
        if (end < 0)
            break;
        from = end + 1;
        ++number;
    }
}

void Compiler::checkOneLine(int page, int number, const QString &line, syntax::ParsedLine &parsed)
{
    syntax::parseLine(line, in.lookup, in.vAreaSize, &parsed);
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
    CheckedLine kept;
    kept.number = number;
    kept.parsed = parsed;
    checked[size_t(page)].push_back(std::move(kept));
}

// --- Second pass: place every value ----------------------------------------

bool Compiler::placeAllValues()
{
    tables = std::make_unique<WorkTables>(); // value-initialised: all zero
    for (int i = 0; i < pageCount; ++i) {
        // Properties that cannot be read would drop the page's password from
        // the block without a word.
        if (in.pages.at(i).propertiesUnreadable)
            return abortUnreadable();
        const int lines = int(checked[size_t(i)].size());
        for (int slot = 0; slot < lines; ++slot)
            placeLine(i, slot);
    }
    return true;
}

void Compiler::placeLine(int page, int slot)
{
    const syntax::ParsedLine &parsed = checked[size_t(page)][size_t(slot)].parsed;
    // An address beyond the tables starts at their end, so that its first
    // byte fails the range check.
    int address = int(std::min<qint64>(parsed.startAddress, addressSpace));
    valueCount += parsed.values.size();
    for (int k = 0; k < parsed.values.size(); ++k) {
        if (!placeValue(page, slot, k, &address))
            return;
    }
}

// Places one value at `*address` and moves it on; false when the rest of the
// line is abandoned.
bool Compiler::placeValue(int page, int slot, int valueIndex, int *address)
{
    const CheckedLine &line = checked[size_t(page)][size_t(slot)];
    const syntax::ParsedValue &value = line.parsed.values.at(valueIndex);
    const Site site{page, slot, valueIndex + 1};
    const int start = *address;
    // A value of no bytes is placed nowhere, but its descriptor still names
    // its address: keep that inside the tables.
    if (value.bytes.isEmpty() && start >= addressSpace) {
        reportAt(InitDatErrAddressRange, site);
        return false;
    }
    const int siteIndex = int(sites.size());
    sites.push_back(site);
    for (const char byte : value.bytes) {
        if (!placeByte(site, byte, *address))
            return false;
        tables->firstSite[*address] = siteIndex;
        ++*address;
    }
    if (!out.diagnostics.isEmpty())
        return true;
    // Every byte up to the highest one assigned belongs to the image, even
    // when only a value of no bytes was met so far.
    imageLength = std::max(imageLength, highestAddress + 1);
    ValueRecord record;
    record.startAddress = start;
    record.length = value.bytes.size();
    record.typeTag = char(value.tag);
    record.stringLength = value.stringLength;
    record.continuation = valueIndex > 0 ? 1 : 0;
    record.pageIndex = quint8(page & 0xFF);
    records.append(record);

    PlacedValue placed;
    placed.address = start;
    placed.length = record.length;
    placed.tag = value.tag;
    placed.stringLength = value.stringLength;
    placed.continuation = record.continuation;
    placed.pageIndex = page;
    placed.line = line.number;
    placed.column = line.parsed.column(valueIndex + 1);
    placed.token = line.parsed.tokenText(valueIndex + 1);
    out.values.append(placed);
    return true;
}

// False (reported) for a byte beyond V memory or one assigned before.
bool Compiler::placeByte(const Site &site, char byte, int address)
{
    WorkTables &t = *tables;
    if (address >= addressLimit) {
        reportAt(InitDatErrAddressRange, site);
        return false;
    }
    if (t.usedMap[address]) {
        // Both assignments are reported, the earlier first.
        reportAt(InitDatErrOverlap, sites[size_t(t.firstSite[address])]);
        reportAt(InitDatErrOverlap, site);
        return false;
    }
    t.image[address] = byte;
    t.usedMap[address] = 1;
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
        tables = std::make_unique<WorkTables>();
    std::vector<PageEntry> entries(size_t(std::max(pageCount, 1)));
    fillPageEntries(entries.data());
    out.image = QByteArray(tables->image, imageLength);
    out.usedMap = QByteArray(reinterpret_cast<const char *>(tables->usedMap), imageLength);
    blockwriter::sortAndFillGaps(records);
    out.pageSection = blockwriter::buildPageSection(entries.data(), pageCount, valueCount, records);
    out.block = blockwriter::assembleBlock(in.stamp, out.image, out.pageSection);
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

} // namespace codegen
