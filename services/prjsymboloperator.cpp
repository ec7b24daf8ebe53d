// The global symbol table of a project: kept in the project file, loaded once
// into memory for each project and shared by everyone who asks for it.
#include "prjsymboloperator.h"

#include "prjstoredb.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <map>
#include <mutex>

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
    const QList<PrjSymbolEntry> entries = getPrjGlobalSymbols(projectPath);
    for (const PrjSymbolEntry &entry : entries)
        instance->m_table.insert(entry.name, entry.text);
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

PrjSymbolOperator::PrjSymbolOperator(const QHash<QString, QString> &table) : m_table(table) {}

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

bool replacePrjGlobalSymbols(const QString &projectPath, const QList<PrjSymbolEntry> &symbols)
{
    return prjstore::write(projectPath, [&](Db &db) {
        for (const PrjSymbolEntry &symbol : symbols) {
            if (!checkNewSymbol(symbol.name, symbol.text))
                return false;
        }
        Statement clear(db, "DELETE FROM symbols");
        if (!clear.isValid())
            return false;
        int rc = clear.step();
        Statement insert(db, "INSERT INTO symbols(name, text, comment) VALUES(?1, ?2, ?3)");
        if (!insert.isValid())
            return false;
        for (int i = 0; rc == SQLITE_DONE && i < symbols.size(); ++i) {
            const PrjSymbolEntry &symbol = symbols.at(i);
            insert.reset();
            insert.bind(1, symbol.name)
                .bind(2, symbol.text)
                .bind(3, symbol.comment.isNull() ? QStringLiteral("") : symbol.comment);
            rc = insert.step();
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
    });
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

QList<PrjSymbolEntry> getPrjGlobalSymbols(const QString &projectPath, bool *ok)
{
    QList<PrjSymbolEntry> entries;
    const bool read = prjstore::withProject(projectPath, [&](Db &db) {
        Statement list(db, "SELECT name, text, comment FROM symbols ORDER BY name");
        if (!list.isValid())
            return false;
        int rc;
        while ((rc = list.step()) == SQLITE_ROW)
            entries.append({list.textColumn(0), list.textColumn(1), list.textColumn(2)});
        if (rc == SQLITE_DONE)
            return true;
        entries.clear();
        prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        return false;
    });
    if (ok)
        *ok = read;
    return entries;
}
