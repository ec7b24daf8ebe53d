// Global symbols of a project: names that stand for an address (such as VW4)
// or a value (such as 100 or 'AB').
#pragma once

#include "prjservices_global.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <string>
#include <vector>

// One symbol as the symbol services hand it out. The compiler reads only the
// third field, the text that the symbol stands for.
struct Symbol {
    QString name;
    QString dataType;
    QString text;
    QString comment;
};

class PRJSERVICES_EXPORT PrjSymbolOperator
{
public:
    // Answers of specStrIsSymNameOrAddr.
    enum { NotASymbol = 0, GlobalSymbol = 9 };

    // The symbol table of a project, loaded once and shared by every owner
    // until the last one releases it. Never null: a project whose symbols
    // cannot be read gives an empty table.
    static PrjSymbolOperator *getInstance(const QString &owner, const QString &projectPath);
    static void releaseInstance(const QString &owner, PrjSymbolOperator *instance);

    // 9 when `text` is exactly the name of a global symbol; the symbol's
    // third field then holds what it stands for. 0 otherwise. `n` is unused.
    int specStrIsSymNameOrAddr(QString &text, int &n, Symbol &symbol);

    // A table held in memory only, for hosts and tests that have no project.
    explicit PrjSymbolOperator(const QHash<QString, QString> &table = {});
    void setSymbol(const QString &name, const QString &text);

private:
    // A compile asks for the name of every line's address and of every
    // symbol it meets. Qt 6 hashes a string with AES or SipHash rounds,
    // which measured costlier than the few comparisons of a sorted map for
    // such short names (a compile of the largest project took 1.17 times as
    // long as with Qt 5, 1.05 times with the map); Qt 5's hash is cheaper
    // than either. Both containers are one pointer wide.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QMap<QString, QString> m_table;
#else
    QHash<QString, QString> m_table;
#endif
    QString m_projectPath;
    int m_refCount = 0;
};

// --- Symbol table management (hosts and the command line) ---------------------

struct PrjSymbolEntry {
    QString name;
    QString text;
    QString comment;
};

// True when `name` has the form of a V address: "V", then "B", "W" or "D",
// then digits, in any case ("VB7", "vw12", "Vd0"). A page line looks a name
// up before it reads it as an address, so such a symbol would move every
// value written at that address elsewhere; the table refuses these names.
PRJSERVICES_EXPORT bool isPrjAddressFormName(const QString &name);
// Adds or replaces a global symbol; refuses an empty name or text and a name
// of address form (see isPrjAddressFormName). Keeps the existing comment of
// a replaced symbol when `comment` is null. Moves the project's stamp.
PRJSERVICES_EXPORT bool setPrjGlobalSymbol(const QString &projectPath, const QString &name,
                                           const QString &text, const QString &comment = QString());
// Makes the symbol table hold exactly `symbols` (comments as given; a null
// comment is empty), as one store write that deletes, changes and adds the
// symbols that differ (or empties the table and adds all, when most differ)
// and moves the stamp. Refuses, and changes nothing, when any symbol would
// be refused by setPrjGlobalSymbol or a name comes twice. Inside an open
// PrjStoreTransaction it joins that transaction.
PRJSERVICES_EXPORT bool replacePrjGlobalSymbols(const QString &projectPath,
                                                const QList<PrjSymbolEntry> &symbols);
// Whether the symbol table holds exactly `symbols`: as many symbols, and
// for each of them one of the same name with the same text and comment (a
// null comment is empty). A store read; false (error text set) when the
// project cannot be read, `equal` then unset.
PRJSERVICES_EXPORT bool comparePrjGlobalSymbols(const QString &projectPath,
                                                const QList<PrjSymbolEntry> &symbols, bool *equal);
// Removes a global symbol; false when there is none of that name. Moves the
// project's stamp.
PRJSERVICES_EXPORT bool removePrjGlobalSymbol(const QString &projectPath, const QString &name);
// All global symbols ordered by name; `ok` tells whether the project could be read.
PRJSERVICES_EXPORT QList<PrjSymbolEntry> getPrjGlobalSymbols(const QString &projectPath,
                                                             bool *ok = nullptr);

// One global symbol as the table holds it: UTF-8 bytes (not terminated),
// valid only during the call of the visitor that is handed them.
struct PrjSymbolUtf8 {
    const char *name = nullptr;
    int nameSize = 0;
    const char *text = nullptr;
    int textSize = 0;
    const char *comment = nullptr;
    int commentSize = 0;
};
// Global symbols as UTF-8 bytes in one buffer, in the order added: what a
// bulk import hands the store without a text for each symbol.
class PRJSERVICES_EXPORT PrjSymbolTable
{
public:
    // Adds one symbol; the bytes are copied. An empty comment is stored empty.
    void append(const char *name, int nameSize, const char *text, int textSize, const char *comment,
                int commentSize);
    // Makes room for `rows` symbols of `bytes` bytes in all.
    void reserve(int rows, int bytes);
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The symbol at `index` (0 .. size() - 1); valid until the next append.
    PrjSymbolUtf8 at(int index) const;
    // The symbols as texts (QString::fromUtf8 of each field).
    QList<PrjSymbolEntry> toEntries() const;
    // The bytes of all symbols, which at() points into.
    const char *data() const { return m_bytes.data(); }
    size_t byteSize() const { return m_bytes.size(); }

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
    Span add(const char *data, int size);

    std::string m_bytes;
    std::vector<Row> m_rows;
};

// replacePrjGlobalSymbols and comparePrjGlobalSymbols for symbols given as
// bytes, with the same checks, messages and results as for their texts.
PRJSERVICES_EXPORT bool replacePrjGlobalSymbolTable(const QString &projectPath,
                                                    const PrjSymbolTable &symbols);
PRJSERVICES_EXPORT bool comparePrjGlobalSymbolTable(const QString &projectPath,
                                                    const PrjSymbolTable &symbols, bool *equal);

// Hands every global symbol to `visit` in name order, as its bytes lie in
// the store: no text is made. A host that turns the table into other bytes
// (the symbols file of an export) thus copies each byte once. False (error
// text set) when the project cannot be read; `visit` may have seen some
// symbols then.
PRJSERVICES_EXPORT bool
visitPrjGlobalSymbolsUtf8(const QString &projectPath,
                          const std::function<void(const PrjSymbolUtf8 &)> &visit);
