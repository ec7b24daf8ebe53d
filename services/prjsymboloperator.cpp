// The global symbol table of a project: kept in the project file, loaded once
// into memory for each project and shared by everyone who asks for it.
#include "prjsymboloperator.h"

#include "prjstoredb.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using prjstore::Db;
using prjstore::Statement;

namespace {

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Shared tables by absolute project path.
std::map<QString, PrjSymbolOperator *> &registry()
{
    static std::map<QString, PrjSymbolOperator *> map;
    return map;
}

QString textOf(const char *text, int size);

// The stored symbols straight into the table, names and texts only (the
// comments are never looked up); an unreadable table leaves it empty. The
// table is a hash or a map, as the Qt version makes it.
template <typename Table> void loadTable(const QString &projectPath, Table *table)
{
    const bool read = visitPrjGlobalSymbolsUtf8(projectPath, [&](const PrjSymbolUtf8 &symbol) {
        table->insert(textOf(symbol.name, symbol.nameSize), textOf(symbol.text, symbol.textSize));
    });
    if (!read)
        table->clear();
}

} // namespace

PrjSymbolOperator *PrjSymbolOperator::getInstance(const QString &owner, const QString &projectPath)
{
    Q_UNUSED(owner);
    const QString key = QFileInfo(projectPath).absoluteFilePath();
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(key);
    if (it != registry().end()) {
        ++it->second->m_refCount;
        return it->second;
    }
    // An unreadable project gives an empty table: the compile then reports
    // every symbol as unknown, which is what such a project has.
    auto *instance = new PrjSymbolOperator();
    instance->m_projectPath = key;
    instance->m_refCount = 1;
    loadTable(projectPath, &instance->m_table);
    registry().emplace(key, instance);
    return instance;
}

void PrjSymbolOperator::releaseInstance(const QString &owner, PrjSymbolOperator *instance)
{
    Q_UNUSED(owner);
    if (!instance)
        return;
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(instance->m_projectPath);
    // Tables made by hand are their maker's to delete.
    if (it == registry().end() || it->second != instance)
        return;
    if (--instance->m_refCount > 0)
        return;
    registry().erase(it);
    delete instance;
}

int PrjSymbolOperator::specStrIsSymNameOrAddr(QString &text, int &n, Symbol &symbol)
{
    Q_UNUSED(n);
    auto it = m_table.constFind(text);
    if (it == m_table.constEnd())
        return NotASymbol;
    symbol.name = text;
    symbol.text = it.value();
    return GlobalSymbol;
}

PrjSymbolOperator::PrjSymbolOperator(const QHash<QString, QString> &table)
{
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        m_table.insert(it.key(), it.value());
}

void PrjSymbolOperator::setSymbol(const QString &name, const QString &text)
{
    m_table.insert(name, text);
}

bool isPrjAddressFormName(const QString &name)
{
    if (name.size() < 3 || name.at(0).toUpper() != QLatin1Char('V'))
        return false;
    const QChar width = name.at(1).toUpper();
    if (width != QLatin1Char('B') && width != QLatin1Char('W') && width != QLatin1Char('D'))
        return false;
    // Digits as the address syntax counts them (QChar::isDigit).
    for (int i = 2; i < name.size(); ++i) {
        if (!name.at(i).isDigit())
            return false;
    }
    return true;
}

namespace {

// Refuses what no symbol may be, with a message naming the symbol.
bool checkNewSymbol(const QString &name, const QString &text)
{
    if (name.isEmpty() || text.isEmpty()) {
        prjstore::setError(QStringLiteral("a symbol needs a name and a text"));
        return false;
    }
    if (isPrjAddressFormName(name)) {
        prjstore::setError(QStringLiteral("\"%1\" has the form of a V address and cannot be a "
                                          "symbol name")
                               .arg(name));
        return false;
    }
    return true;
}

} // namespace

bool setPrjGlobalSymbol(const QString &projectPath, const QString &name, const QString &text,
                        const QString &comment)
{
    return prjstore::write(projectPath, [&](Db &db) {
        if (!checkNewSymbol(name, text))
            return false;
        // A null comment keeps what the symbol had; a new symbol gets none.
        Statement save(db, "INSERT INTO symbols(name, text, comment) VALUES(?1, ?2, "
                           "COALESCE(?3, '')) ON CONFLICT(name) DO UPDATE SET "
                           "text = excluded.text, comment = COALESCE(?3, comment)");
        if (!save.isValid())
            return false;
        save.bind(1, name).bind(2, text);
        if (!comment.isNull())
            save.bind(3, comment);
        const int rc = save.step();
        if (rc != SQLITE_DONE) {
            prjstore::setSqlError(db, rc, QStringLiteral("cannot write project"));
            return false;
        }
        // A symbol decides where a page's values go: the stamp must move.
        return prjstore::touchPages(db);
    });
}

namespace {

// True when no byte has its top bit set; eight bytes at a time.
bool isAscii(const char *data, int size)
{
    quint64 any = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        any |= word;
    }
    for (; i < size; ++i)
        any |= static_cast<unsigned char>(data[i]);
    return (any & 0x8080808080808080ULL) == 0;
}

// True when the bytes are the UTF-8 of some text, so that two texts are
// equal exactly when their bytes are.
bool isExactUtf8(const char *data, int size)
{
    if (isAscii(data, size))
        return true;
    const QByteArray bytes = QByteArray::fromRawData(data, size);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The UTF-8 of every symbol in one buffer, converted once, so that the
// insert binds each text where it lies; rows in the order of their names'
// bytes, the order of the table's key, so that each insert lands after the
// one before it.
class SymbolRows
{
public:
    explicit SymbolRows(const QList<PrjSymbolEntry> &symbols)
    {
        for (const PrjSymbolEntry &symbol : symbols)
            m_rest += size_t(symbol.name.size() + symbol.text.size() + symbol.comment.size());
        // Room for all of it when it is ASCII, the common case.
        m_bytes.resize(m_rest);
        m_rows.reserve(size_t(symbols.size()));
        for (const PrjSymbolEntry &symbol : symbols) {
            // A null comment is stored empty.
            m_rows.push_back({append(symbol.name), append(symbol.text), append(symbol.comment)});
        }
        m_data = m_bytes.data();
        sortByName();
    }

    // The rows of a table given as bytes, read where they lie: the table
    // must outlive the rows.
    explicit SymbolRows(const PrjSymbolTable &symbols) : m_data(symbols.data())
    {
        const int count = symbols.size();
        m_rows.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const PrjSymbolUtf8 symbol = symbols.at(i);
            m_rows.push_back({spanOf(symbol.name, symbol.nameSize),
                              spanOf(symbol.text, symbol.textSize),
                              spanOf(symbol.comment, symbol.commentSize)});
        }
        m_exact = isExactUtf8(m_data, int(symbols.byteSize()));
        sortByName();
    }

    int size() const { return int(m_rows.size()); }

    // True when two rows have the same name (neighbours in name order).
    bool hasNameTwice() const
    {
        for (size_t i = 1; i < m_rows.size(); ++i) {
            if (!less(m_rows[i - 1].name, m_rows[i].name))
                return true;
        }
        return false;
    }

    // False when some text does not come back from its UTF-8 as it was (it
    // holds a lone surrogate): its bytes then do not stand for the text.
    bool exact() const { return m_exact; }

    // Comparisons of a row's fields (in name order) with stored bytes.
    int compareName(int row, const char *data, int size) const
    {
        return compare(m_rows[size_t(row)].name, data, size);
    }
    bool sameText(int row, const char *data, int size) const
    {
        return compare(m_rows[size_t(row)].text, data, size) == 0;
    }
    bool sameComment(int row, const char *data, int size) const
    {
        return compare(m_rows[size_t(row)].comment, data, size) == 0;
    }

    // Binds the row to the parameters first .. first + 2 (name, text, comment).
    void bind(Statement &statement, int row, int first) const
    {
        const Row &at = m_rows[size_t(row)];
        const char *bytes = m_data;
        statement.bindUtf8(first, bytes + at.name.offset, at.name.size)
            .bindUtf8(first + 1, bytes + at.text.offset, at.text.size)
            .bindUtf8(first + 2, bytes + at.comment.offset, at.comment.size);
    }

private:
    struct Span {
        size_t offset;
        int size;
    };
    struct Row {
        Span name;
        Span text;
        Span comment;
    };

    void sortByName()
    {
        const auto nameBefore = [this](const Row &a, const Row &b) { return less(a.name, b.name); };
        if (!std::is_sorted(m_rows.begin(), m_rows.end(), nameBefore))
            std::sort(m_rows.begin(), m_rows.end(), nameBefore);
    }

    Span spanOf(const char *data, int size) const { return {size_t(data - m_data), size}; }

    // ASCII is copied as it is; any other text goes through Qt's encoder.
    // The buffer always has room for the rest of the texts as ASCII.
    Span append(const QString &text)
    {
        const size_t offset = m_used;
        const int size = text.size();
        m_rest -= size_t(size);
        // Copied as if ASCII in one pass, which the room allows; kept if so.
        const auto *in = reinterpret_cast<const ushort *>(text.constData());
        char *out = m_bytes.data() + offset;
        ushort any = 0;
        for (int i = 0; i < size; ++i) {
            any |= in[i];
            out[i] = char(in[i]);
        }
        if (any < 0x80) {
            m_used += size_t(size);
            return {offset, size};
        }
        const QByteArray utf8 = text.toUtf8();
        m_exact = m_exact && QString::fromUtf8(utf8) == text;
        m_bytes.resize(offset + size_t(utf8.size()) + m_rest);
        std::memcpy(m_bytes.data() + offset, utf8.constData(), size_t(utf8.size()));
        m_used += size_t(utf8.size());
        return {offset, int(utf8.size())};
    }

    // The order of SQLite's BINARY collation: bytes, then length.
    int compare(const Span &a, const char *data, int size) const
    {
        const int common = qMin(a.size, size);
        const int order = common > 0 ? std::memcmp(m_data + a.offset, data, size_t(common)) : 0;
        return order != 0 ? order : (a.size > size) - (a.size < size);
    }

    bool less(const Span &a, const Span &b) const
    {
        return compare(a, m_data + b.offset, b.size) < 0;
    }

    std::vector<char> m_bytes;    // the texts' UTF-8, unless read from a table
    const char *m_data = nullptr; // where the rows' bytes lie
    size_t m_used = 0;            // bytes written
    size_t m_rest = 0;            // characters still to append
    std::vector<Row> m_rows;
    bool m_exact = true;
};

// Rows per execution of the batch insert: one statement run per batch keeps
// the table's cursor where the last row went.
constexpr int kBatchRows = 128;

const char *batchInsertSql()
{
    static const std::string sql = [] {
        std::string text = "INSERT INTO symbols(name, text, comment) VALUES(?,?,?)";
        for (int i = 1; i < kBatchRows; ++i)
            text += ",(?,?,?)";
        return text;
    }();
    return sql.c_str();
}

// What makes the table hold the rows: names to delete, rows (indexes in
// name order) whose text or comment changes, rows to add.
struct TableChanges {
    std::vector<std::string> remove;
    std::vector<int> update;
    std::vector<int> insert;
};

// One row of "SELECT name, text, comment FROM symbols" as SQLite holds it:
// UTF-8, valid until the next step.
using StoredRow = PrjSymbolUtf8;

StoredRow storedRow(Statement &list)
{
    StoredRow row;
    row.name = list.utf8Column(0, &row.nameSize);
    row.text = list.utf8Column(1, &row.textSize);
    row.comment = list.utf8Column(2, &row.commentSize);
    return row;
}

// Walks the table in name order beside the rows. False (error text set)
// when the table cannot be read.
bool findChanges(Db &db, const SymbolRows &rows, TableChanges *changes)
{
    Statement list(db, "SELECT name, text, comment FROM symbols ORDER BY name");
    if (!list.isValid())
        return false;
    int next = 0;
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        const StoredRow row = storedRow(list);
        while (next < rows.size() && rows.compareName(next, row.name, row.nameSize) < 0)
            changes->insert.push_back(next++);
        if (next < rows.size() && rows.compareName(next, row.name, row.nameSize) == 0) {
            if (!rows.sameText(next, row.text, row.textSize) ||
                !rows.sameComment(next, row.comment, row.commentSize))
                changes->update.push_back(next);
            ++next;
        } else {
            changes->remove.emplace_back(row.name, size_t(row.nameSize));
        }
    }
    if (rc != SQLITE_DONE) {
        prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        return false;
    }
    while (next < rows.size())
        changes->insert.push_back(next++);
    return true;
}

// Inserts the rows, in batches and then one by one, until one fails: `rc` is
// SQLite's result. False (error text set) when a statement cannot be made.
bool insertRows(Db &db, const SymbolRows &rows, const std::vector<int> &insert, int *rc)
{
    const int count = int(insert.size());
    int at = 0;
    if (count >= kBatchRows) {
        Statement batch(db, batchInsertSql());
        if (!batch.isValid())
            return false;
        for (; *rc == SQLITE_DONE && at + kBatchRows <= count; at += kBatchRows) {
            batch.reset();
            for (int i = 0; i < kBatchRows; ++i)
                rows.bind(batch, insert[size_t(at) + size_t(i)], 3 * i + 1);
            *rc = batch.step();
        }
    }
    if (*rc != SQLITE_DONE || at == count)
        return true;
    Statement one(db, "INSERT INTO symbols(name, text, comment) VALUES(?1, ?2, ?3)");
    if (!one.isValid())
        return false;
    for (; *rc == SQLITE_DONE && at < count; ++at) {
        one.reset();
        rows.bind(one, insert[size_t(at)], 1);
        *rc = one.step();
    }
    return true;
}

// Deletes and changes what differs, until a step fails (`rc`). False (error
// text set) when a statement cannot be made.
bool removeAndUpdate(Db &db, const SymbolRows &rows, const TableChanges &changes, int *rc)
{
    if (!changes.remove.empty()) {
        Statement remove(db, "DELETE FROM symbols WHERE name = ?1");
        if (!remove.isValid())
            return false;
        for (size_t i = 0; *rc == SQLITE_DONE && i < changes.remove.size(); ++i) {
            const std::string &name = changes.remove[i];
            remove.reset();
            remove.bindUtf8(1, name.data(), int(name.size()));
            *rc = remove.step();
        }
    }
    if (changes.update.empty())
        return true;
    Statement update(db, "UPDATE symbols SET text = ?2, comment = ?3 WHERE name = ?1");
    if (!update.isValid())
        return false;
    for (size_t i = 0; *rc == SQLITE_DONE && i < changes.update.size(); ++i) {
        update.reset();
        rows.bind(update, changes.update[i], 1);
        *rc = update.step();
    }
    return true;
}

// Makes the table hold the rows: only what differs is written, unless most
// of the table goes or changes, which one delete of all and inserts of all
// do faster. `rc` is SQLite's result; false (error text set) when the table
// cannot be read or a statement cannot be made.
bool writeRows(Db &db, const SymbolRows &rows, int *rc)
{
    TableChanges changes;
    if (!findChanges(db, rows, &changes))
        return false;
    const size_t stored = changes.remove.size() + size_t(rows.size()) - changes.insert.size();
    if (2 * (changes.remove.size() + changes.update.size()) <= stored)
        return removeAndUpdate(db, rows, changes, rc) && insertRows(db, rows, changes.insert, rc);
    Statement clear(db, "DELETE FROM symbols");
    if (!clear.isValid())
        return false;
    *rc = clear.step();
    std::vector<int> all(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        all[size_t(i)] = i;
    return *rc != SQLITE_DONE || insertRows(db, rows, all, rc);
}

// Keeps the pages a bulk write changes in memory until the commit. Past the
// page cache's size SQLite writes changed pages out early, and each such
// early write costs the rollback journal two syncs of its own. The cache
// only grows as pages are used; its size is put back at the end.
class KeepPagesInMemory
{
public:
    explicit KeepPagesInMemory(Db &db) : m_db(db)
    {
        Statement size(db, "PRAGMA cache_size");
        if (size.isValid() && size.step() == SQLITE_ROW)
            m_size = size.intColumn(0);
        if (m_size != 0)
            sqlite3_exec(db.handle, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    }
    ~KeepPagesInMemory()
    {
        if (m_size == 0)
            return;
        const QByteArray restore = "PRAGMA cache_size = " + QByteArray::number(m_size);
        sqlite3_exec(m_db.handle, restore.constData(), nullptr, nullptr, nullptr);
    }
    KeepPagesInMemory(const KeepPagesInMemory &) = delete;
    KeepPagesInMemory &operator=(const KeepPagesInMemory &) = delete;

private:
    Db &m_db;
    qint64 m_size = 0; // as the pragma gives it (pages, or -KiB); 0 if unknown
};

// Makes the table hold the rows (checked already) and moves the stamp.
// False with the error text set.
bool replaceTable(Db &db, const SymbolRows &rows)
{
    int rc = rows.hasNameTwice() ? int(SQLITE_CONSTRAINT_PRIMARYKEY) : int(SQLITE_DONE);
    if (rc == SQLITE_DONE) {
        const KeepPagesInMemory keep(db);
        if (!writeRows(db, rows, &rc))
            return false;
    }
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT) {
        prjstore::setError(QStringLiteral("a symbol name comes twice"));
        return false;
    }
    if (rc != SQLITE_DONE) {
        prjstore::setSqlError(db, rc, QStringLiteral("cannot write project"));
        return false;
    }
    return prjstore::touchPages(db);
}

// checkNewSymbol on bytes: an ASCII name with a text is checked where it
// lies; anything else as its text, for the same message.
bool checkNewSymbolUtf8(const PrjSymbolUtf8 &symbol)
{
    const char *name = symbol.name;
    const int size = symbol.nameSize;
    if (size > 0 && symbol.textSize > 0 && isAscii(name, size)) {
        const char width = size >= 3 ? name[1] : 0;
        bool addressForm =
            (name[0] == 'V' || name[0] == 'v') && (width == 'B' || width == 'W' || width == 'D' ||
                                                   width == 'b' || width == 'w' || width == 'd');
        for (int i = 2; addressForm && i < size; ++i)
            addressForm = name[i] >= '0' && name[i] <= '9';
        if (!addressForm)
            return true;
    }
    return checkNewSymbol(QString::fromUtf8(name, size),
                          QString::fromUtf8(symbol.text, symbol.textSize));
}

} // namespace

bool replacePrjGlobalSymbols(const QString &projectPath, const QList<PrjSymbolEntry> &symbols)
{
    return prjstore::write(projectPath, [&](Db &db) {
        for (const PrjSymbolEntry &symbol : symbols) {
            if (!checkNewSymbol(symbol.name, symbol.text))
                return false;
        }
        // The bytes the statements read: alive until they are reset.
        const SymbolRows rows(symbols);
        return replaceTable(db, rows);
    });
}

bool replacePrjGlobalSymbolTable(const QString &projectPath, const PrjSymbolTable &symbols)
{
    return prjstore::write(projectPath, [&](Db &db) {
        for (int i = 0; i < symbols.size(); ++i) {
            if (!checkNewSymbolUtf8(symbols.at(i)))
                return false;
        }
        const SymbolRows rows(symbols);
        return replaceTable(db, rows);
    });
}

void PrjSymbolTable::append(const char *name, int nameSize, const char *text, int textSize,
                            const char *comment, int commentSize)
{
    m_rows.push_back({add(name, nameSize), add(text, textSize), add(comment, commentSize)});
}

void PrjSymbolTable::reserve(int rows, int bytes)
{
    m_rows.reserve(size_t(qMax(rows, 0)));
    m_bytes.reserve(size_t(qMax(bytes, 0)));
}

PrjSymbolTable::Span PrjSymbolTable::add(const char *data, int size)
{
    const size_t offset = m_bytes.size();
    m_bytes.append(data, size_t(size));
    return {offset, size};
}

PrjSymbolUtf8 PrjSymbolTable::at(int index) const
{
    const Row &row = m_rows[size_t(index)];
    const char *bytes = m_bytes.data();
    PrjSymbolUtf8 symbol;
    symbol.name = bytes + row.name.offset;
    symbol.nameSize = row.name.size;
    symbol.text = bytes + row.text.offset;
    symbol.textSize = row.text.size;
    symbol.comment = bytes + row.comment.offset;
    symbol.commentSize = row.comment.size;
    return symbol;
}

QList<PrjSymbolEntry> PrjSymbolTable::toEntries() const
{
    QList<PrjSymbolEntry> entries;
    entries.reserve(size());
    for (int i = 0; i < size(); ++i) {
        const PrjSymbolUtf8 symbol = at(i);
        entries.append({QString::fromUtf8(symbol.name, symbol.nameSize),
                        QString::fromUtf8(symbol.text, symbol.textSize),
                        QString::fromUtf8(symbol.comment, symbol.commentSize)});
    }
    return entries;
}

namespace {

// The comparison made on texts as the table reads back, for the rare table
// or list whose bytes do not stand for its texts one to one.
bool compareAsTexts(Db &db, const QList<PrjSymbolEntry> &symbols, bool *equal)
{
    Statement list(db, "SELECT name, text, comment FROM symbols ORDER BY name");
    if (!list.isValid())
        return false;
    QHash<QString, QPair<QString, QString>> have;
    int count = 0;
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        have.insert(list.textColumn(0), {list.textColumn(1), list.textColumn(2)});
        ++count;
    }
    if (rc != SQLITE_DONE) {
        prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        return false;
    }
    bool same = count == symbols.size();
    for (int i = 0; same && i < symbols.size(); ++i) {
        const PrjSymbolEntry &symbol = symbols.at(i);
        const auto old = have.constFind(symbol.name);
        same = old != have.constEnd() && old->first == symbol.text && old->second == symbol.comment;
    }
    *equal = same;
    return true;
}

// Walks the table in name order beside the `count` symbols in name order,
// on bytes; `makeRows` gives their rows at the first stored symbol (an empty
// table needs none). `exact` tells whether unequal bytes are unequal texts
// throughout.
bool compareRows(Db &db, const std::function<std::unique_ptr<SymbolRows>()> &makeRows, int count,
                 bool *equal, bool *exact)
{
    Statement list(db, "SELECT name, text, comment FROM symbols ORDER BY name");
    if (!list.isValid())
        return false;
    // Made at the first stored symbol: an empty table needs no bytes.
    std::unique_ptr<SymbolRows> rows;
    bool settled = false; // whether a difference already decides the answer
    int next = 0;         // the first row not matched yet
    int stored = 0;
    bool same = true;
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        if (!rows) {
            rows = makeRows();
            *exact = rows->exact();
            settled = rows->exact() && !rows->hasNameTwice();
        }
        ++stored;
        const StoredRow row = storedRow(list);
        const bool rowExact = isExactUtf8(row.name, row.nameSize) &&
                              isExactUtf8(row.text, row.textSize) &&
                              isExactUtf8(row.comment, row.commentSize);
        *exact = *exact && rowExact;
        // A row before this name has none of its name in the table.
        if (same && next < rows->size() && rows->compareName(next, row.name, row.nameSize) < 0)
            same = false;
        // Rows of one name all meet the table's one symbol of that name.
        while (same && next < rows->size() &&
               rows->compareName(next, row.name, row.nameSize) == 0) {
            same = rows->sameText(next, row.text, row.textSize) &&
                   rows->sameComment(next, row.comment, row.commentSize);
            ++next;
            // Rows of distinct names, this row and the symbol all exact: its
            // texts differ as their bytes do. No stored symbol further on can
            // make the tables equal as texts (it would need a second stored
            // name that reads as this one, and then the table has fewer
            // names than symbols), so the rest is not read.
            if (!same && settled && rowExact) {
                *equal = false;
                *exact = true;
                return true;
            }
        }
    }
    if (rc != SQLITE_DONE) {
        prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        return false;
    }
    *equal = same && stored == count && (!rows || next == rows->size());
    return true;
}

// Compares the stored table with `symbols` (a list or a byte table) byte
// for byte; equal bytes are equal texts, and unequal bytes are unequal
// texts only when every one of them is the UTF-8 of its text, so otherwise
// the texts are compared as well (`entries` gives them).
template <typename Symbols, typename Entries>
bool compareSymbols(const QString &projectPath, const Symbols &symbols, const Entries &entries,
                    bool *equal)
{
    return prjstore::withProject(projectPath, [&](Db &db) {
        bool exact = true;
        const auto makeRows = [&] { return std::make_unique<SymbolRows>(symbols); };
        if (!compareRows(db, makeRows, symbols.size(), equal, &exact))
            return false;
        if (*equal || exact)
            return true;
        return compareAsTexts(db, entries(), equal);
    });
}

} // namespace

bool comparePrjGlobalSymbols(const QString &projectPath, const QList<PrjSymbolEntry> &symbols,
                             bool *equal)
{
    return compareSymbols(
        projectPath, symbols, [&] { return symbols; }, equal);
}

bool comparePrjGlobalSymbolTable(const QString &projectPath, const PrjSymbolTable &symbols,
                                 bool *equal)
{
    return compareSymbols(
        projectPath, symbols, [&] { return symbols.toEntries(); }, equal);
}

bool removePrjGlobalSymbol(const QString &projectPath, const QString &name)
{
    return prjstore::write(projectPath, [&](Db &db) {
        Statement remove(db, "DELETE FROM symbols WHERE name = ?1");
        if (!remove.isValid())
            return false;
        remove.bind(1, name);
        const int rc = remove.step();
        if (rc != SQLITE_DONE) {
            prjstore::setSqlError(db, rc, QStringLiteral("cannot write project"));
            return false;
        }
        if (sqlite3_changes(db.handle) == 0) {
            prjstore::setError(QStringLiteral("there is no symbol named \"%1\"").arg(name));
            return false;
        }
        return prjstore::touchPages(db);
    });
}

namespace {

// A column's text as Statement::textColumn reads it; ASCII, the common case,
// is widened without the UTF-8 decoder.
QString textOf(const char *text, int size)
{
    return isAscii(text, size) ? QString::fromLatin1(text, size) : QString::fromUtf8(text, size);
}

} // namespace

QList<PrjSymbolEntry> getPrjGlobalSymbols(const QString &projectPath, bool *ok)
{
    QList<PrjSymbolEntry> entries;
    const bool read = visitPrjGlobalSymbolsUtf8(projectPath, [&](const PrjSymbolUtf8 &symbol) {
        entries.append({textOf(symbol.name, symbol.nameSize), textOf(symbol.text, symbol.textSize),
                        textOf(symbol.comment, symbol.commentSize)});
    });
    if (!read)
        entries.clear();
    if (ok)
        *ok = read;
    return entries;
}

bool visitPrjGlobalSymbolsUtf8(const QString &projectPath,
                               const std::function<void(const PrjSymbolUtf8 &)> &visit)
{
    return prjstore::withProject(projectPath, [&](Db &db) {
        Statement list(db, "SELECT name, text, comment FROM symbols ORDER BY name");
        if (!list.isValid())
            return false;
        int rc;
        while ((rc = list.step()) == SQLITE_ROW)
            visit(storedRow(list));
        if (rc == SQLITE_DONE)
            return true;
        prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        return false;
    });
}
