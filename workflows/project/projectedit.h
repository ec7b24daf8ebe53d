// Single edits of a project for hosts: its pages, page passwords and global
// symbols. Each function does one job through the project store and, when
// it fails, gives the whole one-line reason a host shows ("p.idp: no page
// named 'X'", the store's own reason where it gave one), so that no host
// reads the store's last error itself.
#pragma once

#include "common/initdatexport.h"

#include <QList>
#include <QString>
#include <QStringList>

struct PrjSymbolEntry;

namespace initdat {

// Creates an empty project file for a PLC type and version; refuses a type
// without V memory and an existing file.
[[nodiscard]] INITDATBLK_EXPORT bool createProject(const QString &projectPath,
                                                   const QString &plcType,
                                                   const QString &plcVersion, QString *reason);
// True when `projectPath` is a project that opens; otherwise why not: the
// file is missing, or the store's reason ("is not a project", busy, damaged).
[[nodiscard]] INITDATBLK_EXPORT bool checkProject(const QString &projectPath, QString *reason);
// True when the project has a data page named `pageName`; otherwise that it
// has none, or the store's reason when the page list cannot be read.
[[nodiscard]] INITDATBLK_EXPORT bool checkPage(const QString &projectPath, const QString &pageName,
                                               QString *reason);
// True when the project holds fewer pages than a compile takes, so that one
// more can be added; otherwise why not.
[[nodiscard]] INITDATBLK_EXPORT bool checkRoomForPage(const QString &projectPath, QString *reason);

// The page names in project order.
[[nodiscard]] INITDATBLK_EXPORT bool listPages(const QString &projectPath, QStringList *names,
                                               QString *reason);
// A page's text as stored.
[[nodiscard]] INITDATBLK_EXPORT bool readPage(const QString &projectPath, const QString &pageName,
                                              QString *text, QString *reason);
// A new page at the end holding `text`: created and written in one
// transaction, its room counted under it, so that two hosts cannot both add
// the last page that fits. A page of that name must not exist yet.
[[nodiscard]] INITDATBLK_EXPORT bool addPage(const QString &projectPath, const QString &pageName,
                                             const QString &text, QString *reason);
// Replaces the text of an existing page; its place and password stay.
[[nodiscard]] INITDATBLK_EXPORT bool setPageText(const QString &projectPath,
                                                 const QString &pageName, const QString &text,
                                                 QString *reason);
[[nodiscard]] INITDATBLK_EXPORT bool removePage(const QString &projectPath, const QString &pageName,
                                                QString *reason);
// Sets the password of a page and enables it, or (`password` null) disables
// the one it has, in one transaction.
[[nodiscard]] INITDATBLK_EXPORT bool setPagePassword(const QString &projectPath,
                                                     const QString &pageName,
                                                     const QString &password, QString *reason);

// Adds a global symbol or replaces one of the same name; a null `comment`
// keeps the comment the symbol has.
[[nodiscard]] INITDATBLK_EXPORT bool setSymbol(const QString &projectPath, const QString &name,
                                               const QString &text, const QString &comment,
                                               QString *reason);
[[nodiscard]] INITDATBLK_EXPORT bool removeSymbol(const QString &projectPath, const QString &name,
                                                  QString *reason);
// The global symbols ordered by name.
[[nodiscard]] INITDATBLK_EXPORT bool listSymbols(const QString &projectPath,
                                                 QList<PrjSymbolEntry> *symbols, QString *reason);
// One symbol of a batch and where it came from, for `setSymbols`' reasons.
struct SymbolAtLine {
    QString name;
    QString text;
    QString comment;
    int line = 0;
};
// Sets every symbol in one transaction: all or none. A refused symbol is
// named with `source` and its line ("symbols.csv:4: symbol 'X' refused: ...").
[[nodiscard]] INITDATBLK_EXPORT bool setSymbols(const QString &projectPath,
                                                const QList<SymbolAtLine> &symbols,
                                                const QString &source, QString *reason);
// The V memory size of the project's PLC type, 0 when unknown.
INITDATBLK_EXPORT int projectVAreaSize(const QString &projectPath);

} // namespace initdat
