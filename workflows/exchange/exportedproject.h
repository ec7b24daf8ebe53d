// A project in the form that 'initdat export' writes and 'initdat import'
// reads: PLC type, pages in project order with their texts and protection,
// and the global symbols.
#pragma once

#include "common/initdatexport.h"

#include <prjsymboloperator.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace initdat {

struct ExportedPage {
    QString name;
    QString file; // relative to the export directory, '/' separated
    QString text;
    // The protection as a compile places it in the block: the 4 encoded
    // password bytes. A page without a stored password and without
    // protection has none.
    bool hasPassword = false;
    QByteArray password;
    bool passwordEnabled = false;
    int manifestLine = 0; // where an import found the page, for its faults
};

struct ExportedProject {
    QString plcType;
    QString plcVersion;
    QList<ExportedPage> pages;
    QList<PrjSymbolEntry> symbols; // ordered by name
    // The symbols as the bytes of symbols.csv, when an import read them so
    // (readExportDirectory, ExportSymbols::Bytes); `symbols` is then empty.
    PrjSymbolTable symbolTable;
    // The symbols file when it was made straight from the project's table
    // (readProjectForExportFiles); empty when it is made from `symbols`.
    QByteArray symbolsFile;
};

// The files of the exported form, relative to the export directory.
INITDATBLK_EXPORT QString manifestFileName();      // "initdat-manifest.txt"
INITDATBLK_EXPORT QString symbolsFileName();       // "symbols.csv"
INITDATBLK_EXPORT QString gitAttributesFileName(); // ".gitattributes"
INITDATBLK_EXPORT QString pagesDirectoryName();    // "pages"

// The 4 bytes a compile places in the block for a page password.
INITDATBLK_EXPORT QByteArray encodedPagePassword(const QString &password);
// The page password an import stores for 4 encoded bytes (what a decompile
// restores). False when no page password compiles to exactly these bytes,
// so that storing the decoded text would change the protection.
INITDATBLK_EXPORT bool decodePagePassword(const QByteArray &encoded, QString *password);
// True when 'page password' takes the password: printable ASCII characters
// only (a decoded password always has 4 of them).
INITDATBLK_EXPORT bool isPagePasswordText(const QString &password);

} // namespace initdat
