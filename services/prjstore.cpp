/*
 * Gives every project call a fixed outcome: reads return empty results or false, writes and
 * project creation return false, and prjLastError always returns the same text. PrjObjectProperty
 * keeps its password and enable flag only in its own members and ignores the project path, kind
 * and name. PrjSymbolOperator resolves names from its own hash table, filled through its
 * constructor or setSymbol, so a lookup never opens a project.
 */
#include "prjobjectproperty.h"
#include "prjproject.h"
#include "prjsymboloperator.h"
#include "prjtransaction.h"

QStringList getPrjObjectChildren(const QString &, PrjObject) { return {}; }
bool getPrjObjectChildContent(const QString &, PrjObject, const QString &, QByteArray &) { return false; }
bool savePrjObjectChildContent(const QString &, PrjObject, const QString &, const QByteArray &) { return false; }
bool insertPrjObjectChild(const QString &, PrjObject, const QString &) { return false; }
bool deletePrjObjectChild(const QString &, PrjObject, const QString &) { return false; }
bool getPrjPlcTypeVersion(const QString &, QString &, QString &) { return false; }
QByteArray getInitDataBlkDateTimeStamp(const QString &) { return {}; }
bool createPrjProject(const QString &, const QString &, const QString &) { return false; }
bool isPrjProject(const QString &) { return false; }
QString prjLastError() { return QStringLiteral("not implemented yet"); }
#ifdef PRJ_FAULT_INJECTION
void prjFailNthStoreWrite(int) {}
int prjStoreWriteCount() { return 0; }
#endif

// Returns the object itself unchanged, so a chained pwd() or pwdEnable() reads whatever setPwd and
// setPwdEnable last stored.
PrjObjectProperty &PrjObjectProperty::getFromPrj(const QString &, PrjObject, const QString &) { return *this; }
bool PrjObjectProperty::pwdEnable() const { return m_pwdEnable; }
QString PrjObjectProperty::pwd() { return m_pwd; }
void PrjObjectProperty::setPwd(const QString &password) { m_pwd = password; }
void PrjObjectProperty::setPwdEnable(bool enable) { m_pwdEnable = enable; }
void PrjObjectProperty::saveToPrj(const QString &, PrjObject, const QString &) {}

PrjStoreTransaction::PrjStoreTransaction(const QString &projectPath) : m_projectPath(projectPath) {}
PrjStoreTransaction::~PrjStoreTransaction() {}
bool PrjStoreTransaction::isActive() const { return m_active; }
bool PrjStoreTransaction::commit() { return false; }

// Each call returns a newly allocated operator with an empty table; only the project path is kept,
// and the first argument is not read.
PrjSymbolOperator *PrjSymbolOperator::getInstance(const QString &, const QString &projectPath)
{
    auto *op = new PrjSymbolOperator();
    op->m_projectPath = projectPath;
    return op;
}
void PrjSymbolOperator::releaseInstance(const QString &, PrjSymbolOperator *) {}
// Looks text up as an exact key. On a hit it fills symbol and returns GlobalSymbol; otherwise it
// leaves symbol untouched and returns NotASymbol. The int argument is never read.
int PrjSymbolOperator::specStrIsSymNameOrAddr(QString &text, int &, Symbol &symbol)
{
    auto it = m_table.constFind(text);
    if (it == m_table.constEnd())
        return NotASymbol;
    symbol.name = text;
    symbol.text = it.value();
    return GlobalSymbol;
}
PrjSymbolOperator::PrjSymbolOperator(const QHash<QString, QString> &table) : m_table(table) {}
// QHash::insert replaces the text of a name already present, so each name keeps only its latest
// text.
void PrjSymbolOperator::setSymbol(const QString &name, const QString &text) { m_table.insert(name, text); }
bool setPrjGlobalSymbol(const QString &, const QString &, const QString &, const QString &) { return false; }
bool removePrjGlobalSymbol(const QString &, const QString &) { return false; }
// Sets ok to false, when it is given, so a caller can tell this empty list from a project that has
// no symbols.
QList<PrjSymbolEntry> getPrjGlobalSymbols(const QString &, bool *ok) { if (ok) *ok = false; return {}; }
