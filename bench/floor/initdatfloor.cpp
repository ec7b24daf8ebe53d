// initdat_floor: the work a compile or a decompile of the generated benchmark
// projects cannot avoid, as a process of its own that links only Qt Core,
// SQLite and zlib. bench/ratios.sh measures `initdat` against it.
//
//   initdat_floor compile PROJECT BLOCK
//     One query for all data pages in order (and one for the symbols), each
//     page record decoded, one pass over every character of the page texts
//     that places the values into the V image and records their descriptors,
//     the page section compressed like qCompress does, the block assembled
//     and written to BLOCK, and the used-address file usevinidb.dat written
//     beside the project.
//   initdat_floor decompile PROJECT BLOCK
//     The block read, its page section inflated, every value rendered once in
//     its recorded form into its page's text, the page records built and all
//     pages replaced in one SQLite transaction.
//
// The text scanner knows only the forms the generated projects use (V
// addresses, symbols, binary, hexadecimal, decimal, real and character
// literals, comments); anything else stops it with a message, so it never
// passes for a compiler. Outputs are written the way the tool writes them
// (QSaveFile: a temporary file, synced and renamed), and the store write uses
// SQLite's default journal and sync settings, which the project store keeps.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QString>

#include "floorvalues.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The kind value of page rows in the `objects` table, the same 69 written literally into the
// queries.
constexpr int pageKind = 69;
// Size of the V address space: every placed value must end at or below it, and the image is never
// longer.
constexpr int vSize = 65536;
constexpr int headerSize = 36;
constexpr int maxBlockSize = headerSize + vSize + 3 + 2 * vSize * 4 + 65536;
// Copied into every block; assembleBlock then overwrites offsets 8, 12, 28 and 32 with the block
// size, the current time, the stream length plus three and the image length.
constexpr uchar headerTemplate[headerSize] = {
    0x70, 0x70, 0x00, 0x00, 0x12, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x01, 0x4C,
    0x00, 0x00, 0x00, 0x00, 0x04, 0x7C, 0x89, 0xB8, 0x1D, 0xF3, 0x03, 0x58,
    0xB3, 0xA3, 0x1D, 0xF3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x28,
};
// The largest page section a valid block can carry: 255 pages with the
// longest names, one descriptor of four bytes per V byte.
constexpr uLong maxSectionSize = 1 + 255 * (1 + 255 + 4 + 1 + 2) + 4 + uLong(vSize) * 4;

// Prints the message and returns exit status 1, so callers can write `return fail(...)`.
int fail(const char *what)
{
    std::fprintf(stderr, "initdat_floor: %s\n", what);
    return 1;
}

// Most significant byte first over `width` bytes: 0x1234 with width 2 gives 12 34, and with width
// 1 only the low byte 34 is kept.
void putBigEndian(char *p, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        p[i] = char(value >> (8 * (width - 1 - i)));
}

// Least significant byte first: a count of 300 with width 4 appends 2C 01 00 00.
void appendLittleEndian(QByteArray &out, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(char(value >> (8 * i)));
}

bool saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit. A short write skips the commit, so the old
    // file stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// --- SQLite ------------------------------------------------------------------

struct Database {
    sqlite3 *handle = nullptr;
    // Closing in the destructor ties the connection's lifetime to the scope, so every early return
    // closes it.
    ~Database() { sqlite3_close(handle); }
    bool open(const QString &path)
    {
        return sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE,
                               nullptr) == SQLITE_OK &&
               sqlite3_exec(handle, "PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    }
};

struct Statement {
    sqlite3_stmt *handle = nullptr;
    // A failed prepare leaves `handle` null, which callers test before stepping or binding.
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &handle, nullptr); }
    ~Statement() { sqlite3_finalize(handle); }
    // Copies the column's blob into a QByteArray. A NULL column gives an empty array.
    QByteArray bytes(int column) const
    {
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(handle, column)),
                          sqlite3_column_bytes(handle, column));
    }
};

struct Page {
    // Converted from the UTF-8 row name when read and converted back to UTF-8 when written, so the
    // section carries 8-bit names.
    QByteArray name; // local 8-bit
    QByteArray record;
    bool passwordEnabled = false;
};

// --- Compile -----------------------------------------------------------------

struct Value {
    // First V address the value occupies.
    int start;
    int length;
    uchar tag;
    // 1 when the value follows a comma on the same line, 0 for the first value after an address.
    uchar continuation;
    uchar page;
    // Only meaningful for tags 28 and above, whose descriptors carry it as a fourth byte.
    uchar stringLength;
};

// The text array of a page record: two arrays, each a 32-bit big-endian
// count (FFFFFFFF: none) and its bytes; the second one is the text.
bool recordText(const QByteArray &record, const char **text, int *size)
{
    const auto *p = reinterpret_cast<const uchar *>(record.constData());
    const qint64 total = record.size();
    // An empty record is a page without text. `*text` is left untouched, so the caller's null
    // pointer stays with size 0.
    if (total == 0) {
        *size = 0;
        return true;
    }
    if (total < 8)
        return false;
    // Length of the first array. FFFFFFFF means none and counts as zero, like the text count
    // below.
    quint32 first = readBigEndian(p, 4);
    if (first == 0xFFFFFFFFu)
        first = 0;
    // The 8 bytes are the two counts. For a 20-byte record with a first array of 4 bytes, the text
    // count may be at most 8.
    if (first > total - 8)
        return false;
    quint32 count = readBigEndian(p + 4 + first, 4);
    if (count == 0xFFFFFFFFu)
        count = 0;
    if (count > total - 8 - first)
        return false;
    *text = record.constData() + 8 + first;
    *size = int(count);
    return true;
}

// Walks one page text at a time with the cursor `p`..`end`. Each line sets the current address and
// width, and every value writes its bytes into `image`, marks them in `used` and appends a
// descriptor to `values`. The three buffers are shared across all pages, so later pages can fill
// addresses earlier ones left free.
class Scanner
{
public:
    Scanner(const QHash<QByteArray, QByteArray> &symbolTable, uchar *vImage, uchar *usedMap,
            std::vector<Value> *valueList)
        : symbols(symbolTable), image(vImage), used(usedMap), values(valueList)
    {
    }
    // Places the values of one page's text; false with `error` set when the
    // text holds anything the generated projects do not.
    bool page(const char *text, int size, uchar pageIndex);
    // A static message from whichever step failed first; main prints it through fail.
    const char *error = nullptr;
    // One past the highest V byte any value has covered. compile uses it as the length of the
    // image and of the used-address file.
    int highest = 0;

private:
    bool line();
    bool address(const char *from, const char *to, int *width, int *start);
    bool value(const char *from, const char *to, bool continuation);
    bool number(const char *from, const char *to, bool continuation);
    bool characters(const char *from, const char *to, bool continuation);
    bool place(int length, uchar tag, uchar stringLength, bool continuation);
    const char *word(const char *from) const;

    const QHash<QByteArray, QByteArray> &symbols;
    uchar *image;
    uchar *used;
    std::vector<Value> *values;
    const char *p = nullptr;
    const char *end = nullptr;
    uchar pageIndex = 0;
    // Width and start address from the line's leading address. `at` then advances past each value
    // placed on that line.
    int width = 0;
    int at = 0;
};

bool isSpace(char c)
{
    // Newline is not a space here, because it ends a line and line() handles it separately.
    return c == ' ' || c == '\t' || c == '\r';
}

bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

const char *Scanner::word(const char *from) const
{
    while (from < end && isWordChar(*from))
        ++from;
    return from;
}

// Only the cursor is reset; `width` and `at` are set again by the address that starts each value
// line.
bool Scanner::page(const char *text, int size, uchar index)
{
    p = text;
    end = text + size;
    pageIndex = index;
    while (p < end) {
        if (!line())
            return false;
    }
    return true;
}

// A line is blank, a `//` comment, or an address word followed by comma-separated values. Anything
// that is neither an address nor a known symbol stops the scan.
bool Scanner::line()
{
    while (p < end && isSpace(*p))
        ++p;
    if (p == end)
        return true;
    if (*p == '\n') {
        ++p;
        return true;
    }
    if (*p == '/' && p + 1 < end && p[1] == '/') {
        p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        // A comment on the last line without a newline runs to the end of the text.
        p = p ? p + 1 : end;
        return true;
    }
    const char *wordEnd = word(p);
    if (!address(p, wordEnd, &width, &at))
        return false;
    p = wordEnd;
    bool continuation = false;
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        const char *from = p;
        // A quoted literal runs to the next matching quote. Commas and spaces inside it belong to
        // the literal, and `$` escapes never hide a quote.
        if (p < end && (*p == '"' || *p == '\'')) {
            const char *close =
                static_cast<const char *>(std::memchr(p + 1, *p, size_t(end - p - 1)));
            if (!close)
                return error = "unterminated string", false;
            p = close + 1;
        } else {
            // An unquoted value ends at a comma, a newline, a space or a slash, so a trailing `//`
            // comment is not taken into it.
            while (p < end && *p != ',' && *p != '\n' && !isSpace(*p) && *p != '/')
                ++p;
        }
        if (!value(from, p, continuation))
            return false;
        continuation = true;
        while (p < end && isSpace(*p))
            ++p;
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        break;
    }
    // Whatever follows the last value on the line, such as a comment, is skipped up to the next
    // line.
    p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    p = p ? p + 1 : end;
    return true;
}

bool Scanner::address(const char *from, const char *to, int *valueWidth, int *start)
{
    // A direct address is V, then B, W or D, then decimal digits: "VW100" gives width 2 and start
    // 100. The digits must fill the word and stay below 65536.
    if (to - from >= 3 && from[0] == 'V' && (from[1] == 'B' || from[1] == 'W' || from[1] == 'D') &&
        from[2] >= '0' && from[2] <= '9') {
        *valueWidth = from[1] == 'B' ? 1 : (from[1] == 'W' ? 2 : 4);
        const auto parsed = std::from_chars(from + 2, to, *start);
        return parsed.ptr == to && *start < vSize ? true : (error = "bad address", false);
    }
    // Any other word must name a symbol whose trimmed text is itself an address, which is parsed
    // the same way.
    const auto symbol = symbols.constFind(QByteArray::fromRawData(from, int(to - from)));
    if (symbol == symbols.constEnd() || symbol->isEmpty())
        return error = "unknown address", false;
    return address(symbol->constData(), symbol->constData() + symbol->size(), valueWidth, start);
}

// Rejects a value that would pass the end of V: at 65535, a length of 2 reaches 65537 and fails.
// Otherwise it marks the bytes used, records the descriptor and moves `at` past the value.
bool Scanner::place(int length, uchar tag, uchar stringLength, bool continuation)
{
    if (at + length > vSize)
        return error = "value past the end of V", false;
    std::memset(used + at, 1, size_t(length));
    values->push_back({at, length, tag, uchar(continuation ? 1 : 0), pageIndex, stringLength});
    at += length;
    highest = std::max(highest, at);
    return true;
}

// Quotes go to characters. A word starting with a letter is either INF or a symbol whose text is
// parsed as the number. A signed "-INF" starts with '-' and goes to number directly.
bool Scanner::value(const char *from, const char *to, bool continuation)
{
    if (from == to)
        return error = "missing value", false;
    if (*from == '"' || *from == '\'')
        return characters(from, to, continuation);
    if ((*from >= 'A' && *from <= 'Z') || (*from >= 'a' && *from <= 'z') || *from == '_') {
        if (to - from == 3 && std::memcmp(from, "INF", 3) == 0)
            return number(from, to, continuation);
        const auto symbol = symbols.constFind(QByteArray::fromRawData(from, int(to - from)));
        if (symbol == symbols.constEnd())
            return error = "unknown symbol", false;
        return number(symbol->constData(), symbol->constData() + symbol->size(), continuation);
    }
    return number(from, to, continuation);
}

// Returns -1 for anything that is not a hexadecimal digit, which characters() uses to reject a bad
// `$hh` escape.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads the bytes between the quotes, where `$N` or `$n` is a newline and `$hh` is a hex byte. A
// double-quoted string goes only into VB, as a length byte and its bytes under tag 28: "AB" at
// VB10 sets byte 10 to 2 and bytes 11-12 to the letters. A single-quoted literal gets tag 29, 30
// or 31 by width, and in VW or VD it must be exactly that many bytes.
bool Scanner::characters(const char *from, const char *to, bool continuation)
{
    const bool lengthPrefixed = *from == '"';
    uchar bytes[256];
    int count = 0;
    for (const char *c = from + 1; c < to - 1; ++c) {
        // The 255-byte cap keeps the count within the single length byte.
        if (count == 255)
            return error = "string too long", false;
        if (*c != '$') {
            bytes[count++] = uchar(*c);
            continue;
        }
        if (c + 1 < to - 1 && (c[1] == 'N' || c[1] == 'n')) {
            bytes[count++] = '\n';
            ++c;
        } else if (c + 2 < to - 1 && hexDigit(c[1]) >= 0 && hexDigit(c[2]) >= 0) {
            bytes[count++] = uchar(hexDigit(c[1]) * 16 + hexDigit(c[2]));
            c += 2;
        } else {
            return error = "unsupported escape", false;
        }
    }
    if (lengthPrefixed) {
        if (width != 1)
            return error = "string outside VB", false;
        const int start = at;
        if (!place(1 + count, 28, uchar(count), continuation))
            return false;
        image[start] = uchar(count);
        std::memcpy(image + start + 1, bytes, size_t(count));
        return true;
    }
    const uchar tag = width == 1 ? 29 : (width == 2 ? 30 : 31);
    if (width > 1 && count != width)
        return error = "character literal of the wrong size", false;
    const int start = at;
    if (!place(count, tag, uchar(count), continuation))
        return false;
    std::memcpy(image + start, bytes, size_t(count));
    return true;
}

// The tag is a width base (0 for VB, 8 for VW, 18 for VD) plus 1 for binary `2#`, 2 for hex `16#`,
// 3 for plain decimal and 4 for signed decimal. Reals always get tag 23. Example: "-5" in VW gives
// tag 12; the negated value is two's complement, and its low two bytes FF FB are stored.
bool Scanner::number(const char *from, const char *to, bool continuation)
{
    const uchar widthBase = width == 1 ? 0 : (width == 2 ? 8 : 18);
    quint64 bits = 0;
    uchar tag = 0;
    const bool based = std::find(from, to, '#') != to;
    // A `#` marks a based number first, so hex digits such as E in "16#1E" are not mistaken for an
    // exponent. The 'I' catches INF.
    const bool isReal = !based && std::find_if(from, to, [](char c) {
                                      return c == '.' || c == 'e' || c == 'E' || c == 'I';
                                  }) != to;
    if (isReal) {
        if (width != 4)
            return error = "real outside VD", false;
        float real = 0;
        const bool negative = *from == '-';
        // The sign is stripped before parsing and applied afterwards, so "-1.5" parses as 1.5 and
        // is then negated.
        const char *digits = (*from == '-' || *from == '+') ? from + 1 : from;
        if (to - digits == 3 && std::memcmp(digits, "INF", 3) == 0) {
            real = INFINITY;
        } else {
            const std::string text(digits, to); // strtof needs a terminated string
            char *parsedEnd = nullptr;
            real = std::strtof(text.c_str(), &parsedEnd);
            if (parsedEnd != text.c_str() + text.size())
                return error = "bad real", false;
        }
        real = negative ? -real : real;
        quint32 raw = 0;
        // The float's raw bits are stored big-endian like any 4-byte integer.
        std::memcpy(&raw, &real, 4);
        bits = raw;
        tag = 23;
    } else {
        int base = 10;
        const char *digits = from;
        if (to - from > 2 && from[0] == '2' && from[1] == '#') {
            base = 2;
            digits += 2;
            tag = uchar(widthBase + 1);
        } else if (to - from > 3 && from[0] == '1' && from[1] == '6' && from[2] == '#') {
            base = 16;
            digits += 3;
            tag = uchar(widthBase + 2);
        } else if (*from == '-' || *from == '+') {
            digits += 1;
            tag = uchar(widthBase + 4);
        } else {
            tag = uchar(widthBase + 3);
        }
        const auto parsed = std::from_chars(digits, to, bits, base);
        if (parsed.ptr != to || digits == to)
            return error = "bad number", false;
        if (*from == '-')
            bits = quint64(-qint64(bits));
    }
    const int start = at;
    if (!place(width, tag, 0, continuation))
        return false;
    // Only the low `width` bytes are stored, so 16#1FF in VB keeps FF.
    putBigEndian(reinterpret_cast<char *>(image + start), quint32(bits), width);
    return true;
}

// Builds the uncompressed page section: a page-count byte, then for each page its name length,
// name, five zero bytes and a big-endian two-byte index. After that come a little-endian value
// count, then each descriptor in address order, with one zero byte for every uncovered address
// before it.
QByteArray pageSection(const std::vector<Page> &pages, std::vector<Value> &values)
{
    // Orders by start address, with an empty value before a non-empty one at the same address. The
    // stable sort keeps page and line order among equal starts, and it is skipped when the pages
    // already assign addresses in ascending order.
    const auto before = [](const Value &a, const Value &b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.length == 0 && b.length != 0;
    };
    if (!std::is_sorted(values.begin(), values.end(), before))
        std::stable_sort(values.begin(), values.end(), before);
    QByteArray section;
    section.reserve(int(16 + pages.size() * 270 + values.size() * 4) + vSize);
    section.append(char(pages.size() & 0xFF));
    for (size_t i = 0; i < pages.size(); ++i) {
        section.append(char(pages[i].name.size() & 0xFF)).append(pages[i].name);
        section.append(5, '\0'); // password and its flag: only pages without one get here
        section.append(char(i >> 8)).append(char(i & 0xFF));
    }
    appendLittleEndian(section, quint32(values.size()), 4);
    // Descriptors and gaps written into the reserved bytes directly.
    const int head = section.size();
    // The reservation covers every descriptor at four bytes plus at most 65536 gap bytes, so
    // writing through `out` stays inside the buffer that the resize exposes.
    section.resize(section.capacity());
    char *out = section.data() + head;
    int previousEnd = 0;
    for (const Value &v : values) {
        // Each zero byte stands for one skipped address: a previous end of 10 and a next start of
        // 13 give three zeros. Tags are never zero, so renderPages can tell gaps from descriptors.
        if (v.start > previousEnd)
            out = std::fill_n(out, v.start - previousEnd, '\0');
        // Keeping the maximum stops an overlapping value from pulling `previousEnd` back.
        previousEnd = std::max(previousEnd, v.start + v.length);
        *out++ = char(v.tag);
        *out++ = char(v.continuation);
        *out++ = char(v.page);
        if (v.tag >= 28)
            *out++ = char(v.stringLength);
    }
    section.resize(int(out - section.constData()));
    return section;
}

QByteArray assembleBlock(const QByteArray &image, const QByteArray &section)
{
    const QByteArray compressed = qCompress(section, -1);
    const int streamSize = int(std::max<qsizetype>(compressed.size() - 4, 0));
    QByteArray block;
    block.reserve(headerSize + image.size() + 3 + streamSize);
    block.append(reinterpret_cast<const char *>(headerTemplate), headerSize);
    putBigEndian(block.data() + 12, quint32(QDateTime::currentSecsSinceEpoch()), 4);
    // The stream length plus the marker byte and the two-byte section size that precede it.
    putBigEndian(block.data() + 28, quint32(streamSize + 3), 4);
    putBigEndian(block.data() + 32, quint32(image.size()), 4);
    block.append(image).append(char(2));
    // Only the low 16 bits of the section size fit here, stored little-endian.
    appendLittleEndian(block, quint32(section.size() & 0xFFFF), 2);
    block.append(compressed.constData() + compressed.size() - streamSize, streamSize);
    // Set last, once the full size is known: a 100-byte image with a 50-byte stream gives 36 + 100
    // + 3 + 50 = 189.
    putBigEndian(block.data() + 8, quint32(block.size()), 4);
    return block;
}

// Both queries run inside one transaction, so pages and symbols come from the same state of the
// store. The statements are declared after `db`, so they are finalized before the connection
// closes.
bool readProject(const QString &path, std::vector<Page> *pages,
                 QHash<QByteArray, QByteArray> *symbols)
{
    Database db;
    if (!db.open(path) || sqlite3_exec(db.handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    Statement pageQuery(db.handle, "SELECT name, content, pwd_enable FROM objects WHERE kind = 69 "
                                   "ORDER BY position");
    int rc = SQLITE_ERROR;
    // `rc` stays SQLITE_ERROR when the prepare failed, so a null statement ends in failure rather
    // than in an empty project.
    while (pageQuery.handle && (rc = sqlite3_step(pageQuery.handle)) == SQLITE_ROW) {
        pages->push_back({QString::fromUtf8(pageQuery.bytes(0)).toLocal8Bit(), pageQuery.bytes(1),
                          sqlite3_column_int(pageQuery.handle, 2) != 0});
    }
    if (rc != SQLITE_DONE)
        return false;
    Statement symbolQuery(db.handle, "SELECT name, text FROM symbols");
    while (symbolQuery.handle && (rc = sqlite3_step(symbolQuery.handle)) == SQLITE_ROW)
        symbols->insert(symbolQuery.bytes(0), symbolQuery.bytes(1).trimmed());
    return rc == SQLITE_DONE &&
           sqlite3_exec(db.handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

int compile(const QString &projectPath, const QString &blockPath)
{
    std::vector<Page> pages;
    QHash<QByteArray, QByteArray> symbols;
    if (!readProject(projectPath, &pages, &symbols))
        return fail("cannot read the project");
    // More than 128 pages are refused here, before anything is scanned.
    if (pages.size() > 128)
        return fail("too many pages");
    std::vector<uchar> image(vSize, 0);
    std::vector<uchar> used(vSize, 0);
    std::vector<Value> values;
    values.reserve(vSize);
    Scanner scanner(symbols, image.data(), used.data(), &values);
    for (size_t i = 0; i < pages.size(); ++i) {
        const char *text = nullptr;
        int size = 0;
        // Pages with a password enabled are refused, so the zero password bytes written in
        // pageSection match every page that gets that far.
        if (pages[i].passwordEnabled)
            return fail("pages with a password are not part of the floor");
        if (!recordText(pages[i].record, &text, &size))
            return fail("damaged page record");
        if (!scanner.page(text, size, uchar(i)))
            return fail(scanner.error);
    }
    // The image and the used-address file both stop at `highest`. A project whose last value ends
    // at 4096 writes 4096 bytes of each, and a project with no values writes empty ones.
    const QByteArray imageBytes(reinterpret_cast<const char *>(image.data()), scanner.highest);
    const QByteArray block = assembleBlock(imageBytes, pageSection(pages, values));
    if (!saveFile(blockPath, block))
        return fail("cannot write the block");
    const QByteArray marks(reinterpret_cast<const char *>(used.data()), scanner.highest);
    if (!saveFile(QFileInfo(projectPath).absolutePath() + QStringLiteral("/usevinidb.dat"), marks))
        return fail("cannot write the used-address file");
    return 0;
}

// --- Decompile ---------------------------------------------------------------

int tagWidth(uchar tag, uchar stringLength)
{
    // Inverts the tag choices of the scanner: tags up to 4 are one byte, up to 12 two, and up to
    // 23 four. Tag 28 is the length byte plus the string, so a string of 5 is 6 bytes, and tags
    // 29, 30 and 31 are the string length, 2 and 4.
    if (tag <= 4)
        return 1;
    if (tag <= 12)
        return 2;
    if (tag <= 23)
        return 4;
    if (tag == 28)
        return 1 + stringLength;
    return tag == 29 ? stringLength : (tag == 30 ? 2 : 4);
}

// Printable ASCII other than `$` and the quotes is copied as is. Every other byte becomes `$hh`,
// which characters() reads back, so a newline comes out as $0A rather than $N.
void putCharacters(std::string &text, char quote, const uchar *bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    text.push_back(quote);
    for (int i = 0; i < count; ++i) {
        const uchar c = bytes[i];
        if (c >= 0x20 && c < 0x7F && c != '$' && c != '"' && c != '\'') {
            text.push_back(char(c));
        } else {
            const char escape[3] = {'$', digits[c >> 4], digits[c & 15]};
            text.append(escape, 3);
        }
    }
    text.push_back(quote);
}

// Parallel vectors indexed by the page's place in the section.
struct Rendered {
    std::vector<QByteArray> names;
    std::vector<bool> passwordEnabled;
    std::vector<std::string> texts;
};

// Renders every value of the section into its page's text; false when the
// section or the image runs short.
bool renderPages(const QByteArray &block, const QByteArray &section, Rendered *out)
{
    // The image follows the 36-byte header, and its length is the header field at offset 32, just
    // before it.
    const auto *image = reinterpret_cast<const uchar *>(block.constData()) + headerSize;
    const int imageLength = int(readBigEndian(image - 4, 4));
    const auto *s = reinterpret_cast<const uchar *>(section.constData());
    const uchar *end = s + section.size();
    const int pageCount = *s++;
    out->texts.assign(size_t(pageCount), std::string());
    for (int i = 0; i < pageCount; ++i) {
        // A page entry takes 8 bytes plus its name: the length byte, 5 zero bytes and 2 index
        // bytes.
        if (end - s < 1 || end - s < 8 + *s)
            return false;
        const int nameLength = *s++;
        out->names.emplace_back(reinterpret_cast<const char *>(s), nameLength);
        // The last of the five bytes after the name is the password flag.
        out->passwordEnabled.push_back(s[nameLength + 4] != 0);
        // The two index bytes are skipped. Page order comes from the order of the entries in the
        // section.
        s += nameLength + 7;
        out->texts[size_t(i)].reserve(16384);
    }
    if (end - s < 4 || pageCount == 0)
        return false;
    const quint32 count = s[0] | (s[1] << 8) | (s[2] << 16) | (quint32(s[3]) << 24);
    s += 4;
    int address = 0;
    char piece[64];
    for (quint32 i = 0; i < count; ++i) {
        // Each zero byte is one uncovered address, matching the gaps that pageSection writes.
        while (s < end && *s == 0) {
            ++s;
            ++address;
        }
        if (end - s < 3)
            return false;
        const uchar tag = s[0];
        const bool continuation = s[1] == 1;
        // The modulo keeps any page byte inside the vector, even one not below the page count.
        std::string &text = out->texts[size_t(s[2] % pageCount)];
        // The fourth descriptor byte is read only for string tags, and only when it exists. The
        // check below then keeps the value inside the image.
        const uchar stringLength = tag >= 28 && end - s >= 4 ? s[3] : 0;
        s += tag >= 28 ? 4 : 3;
        const int width = tagWidth(tag, stringLength);
        if (address + width > imageLength)
            return false;
        char *p = piece;
        if (continuation) {
            p = std::copy_n(", ", 2, p);
        } else {
            // Writes "\nVB" and then replaces the B with the width letter: tag 10 at address 300
            // gives "\nVW300    ". The address is below 65536, so five digits always fit in the
            // six bytes allowed.
            p = std::copy_n("\nVB", 3, p);
            p[-1] = tag <= 4 || tag == 28 || tag == 29 ? 'B' : (tag <= 12 || tag == 30 ? 'W' : 'D');
            p = std::to_chars(p, p + 6, address).ptr;
            p = std::copy_n("    ", 4, p);
        }
        // Strings are appended directly because they can exceed the 64-byte buffer. Numbers are
        // built in `piece` by putNumber, which returns the new end.
        if (tag >= 28) {
            text.append(piece, size_t(p - piece));
            const int skip = tag == 28 ? 1 : 0; // the length byte
            putCharacters(text, tag == 28 ? '"' : '\'', image + address + skip, width - skip);
        } else {
            p = putNumber(p, tag, image + address, width);
            text.append(piece, size_t(p - piece));
        }
        address += width;
    }
    return true;
}

// The same two-array layout that recordText reads. The first array holds one zero byte, then come
// the text's count and bytes, so a 10-byte text gives a 19-byte record.
QByteArray pageRecord(const std::string &text)
{
    QByteArray record(9 + int(text.size()), Qt::Uninitialized);
    char *p = record.data();
    putBigEndian(p, 1, 4);
    p[4] = 0;
    putBigEndian(p + 5, quint32(text.size()), 4);
    std::memcpy(p + 9, text.data(), text.size());
    return record;
}

bool replacePages(const QString &projectPath, const Rendered &pages)
{
    Database db;
    // BEGIN IMMEDIATE takes the write lock before the delete, so the old pages and the new ones
    // change within one transaction.
    if (!db.open(projectPath) ||
        sqlite3_exec(db.handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db.handle, "DELETE FROM objects WHERE kind = 69", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    Statement insert(db.handle,
                     "INSERT INTO objects(kind, name, position, content, pwd, pwd_enable) "
                     "VALUES(69, ?1, ?2, ?3, '', ?4)");
    ok = ok && insert.handle;
    for (size_t i = 0; ok && i < pages.texts.size(); ++i) {
        const QByteArray name = QString::fromLocal8Bit(pages.names[i]).toUtf8();
        const QByteArray record = pageRecord(pages.texts[i]);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since `name` and `record` are destroyed at
        // the end of each pass.
        sqlite3_bind_text(insert.handle, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        // Positions run from 1 in section order, the order readProject sorts by.
        sqlite3_bind_int64(insert.handle, 2, qint64(i) + 1);
        sqlite3_bind_blob(insert.handle, 3, record.constData(), record.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert.handle, 4, pages.passwordEnabled[i] ? 1 : 0);
        // The reset lets the statement be reused for the next page, and new bindings replace the
        // old ones.
        ok =
            sqlite3_step(insert.handle) == SQLITE_DONE && sqlite3_reset(insert.handle) == SQLITE_OK;
    }
    // Any failed step rolls back, so the project keeps its previous pages.
    if (!ok) {
        sqlite3_exec(db.handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return sqlite3_exec(db.handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

int decompile(const QString &projectPath, const QString &blockPath)
{
    QFile file(blockPath);
    // Files above the largest block are refused before readAll loads them.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBlockSize)
        return fail("cannot read the block");
    const QByteArray block = file.readAll();
    const auto *p = reinterpret_cast<const uchar *>(block.constData());
    if (block.size() < headerSize + 3)
        return fail("block too short");
    const qint64 imageLength = readBigEndian(p + 32, 4);
    // The stream begins after the header, the image, the marker byte and the two-byte section
    // size.
    const qint64 streamOffset = headerSize + imageLength + 3;
    if (imageLength > vSize || streamOffset > block.size())
        return fail("bad image length");
    // The buffer has room for the largest valid section. A stream that inflates to more than that
    // fails the uncompress call instead of growing the buffer.
    QByteArray section(int(maxSectionSize), Qt::Uninitialized);
    uLongf length = maxSectionSize;
    if (uncompress(reinterpret_cast<Bytef *>(section.data()), &length, p + streamOffset,
                   uLong(block.size() - streamOffset)) != Z_OK ||
        length == 0)
        return fail("the page section does not inflate");
    section.truncate(int(length));
    Rendered pages;
    if (!renderPages(block, section, &pages))
        return fail("the page section runs short");
    if (!replacePages(projectPath, pages))
        return fail("cannot write the pages");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 ||
        (std::strcmp(argv[1], "compile") != 0 && std::strcmp(argv[1], "decompile") != 0)) {
        std::fprintf(stderr, "usage: initdat_floor compile|decompile PROJECT BLOCK\n");
        return 2;
    }
    const QString project = QString::fromLocal8Bit(argv[2]);
    const QString block = QString::fromLocal8Bit(argv[3]);
    return std::strcmp(argv[1], "compile") == 0 ? compile(project, block)
                                                : decompile(project, block);
}
