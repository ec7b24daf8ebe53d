// One project held in memory: PLC type and version, the data pages in
// project order with their texts and protection, the global symbols and the
// stamp. Read from the store in one snapshot and written back in one
// transaction, so that every host that moves a whole project (export,
// import, info) sees and leaves one state of it.
#pragma once

#include "common/initdatexport.h"

#include <prjsymboloperator.h>
#include <prjtransaction.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace initdat {

struct ProjectPage {
    QString name;
    // The text as the library reads it: the stored bytes in the local 8-bit
    // encoding, bytes that are not valid there as U+FFFD.
    QString text;
    // The page password as the store keeps it (empty: none) and whether it
    // protects the page.
    QString password;
    bool passwordEnabled = false;

    // Set by readProjectModel only (applyProjectModel ignores them):
    // why the page's text cannot be read, empty when it was read (its text
    // is then empty), and the first line (1-based) whose stored bytes are
    // not UTF-8, 0 when all are.
    QString unreadable;
    int firstNonUtf8Line = 0;
};

struct ProjectModel {
    QString plcType;
    QString plcVersion;
    QList<ProjectPage> pages;      // in project order
    QList<PrjSymbolEntry> symbols; // ordered by name
    // The symbols as UTF-8 bytes, as an import may hand them over: when it
    // holds any, applyProjectModel writes these and ignores `symbols`.
    // readProjectModel leaves it empty.
    PrjSymbolTable symbolTable;
    // Set by readProjectModel only: the V memory size of the PLC type (0
    // for an unknown one) and the project's stamp (empty when the project
    // records none).
    unsigned int vSize = 0;
    QByteArray stamp;
};

// Why a project could not be read or written.
struct INITDATBLK_EXPORT ProjectFault {
    // What was being done ("cannot set the PLC type"); empty when the
    // reason says it all.
    QString action;
    // The store's reason, or a fixed one when the store gave none.
    QString reason;

    // "ACTION: REASON", or the reason alone.
    QString text() const;
};

// Whether readProjectModel reads the symbols; a host that reads the table
// in its own form (the export's symbols file) skips them, in one read scope
// with the rest.
enum class ModelSymbols { Read, Skip };

// Reads the whole project under one read scope: PLC type and version, every
// page with its text and protection in one store read, the symbols (unless
// skipped: the list stays empty) and the stamp. A page whose record is
// damaged, or whose name cannot be looked up (its stored bytes are not UTF-8;
// it then has no password either, as for every call that names it), is kept
// with `unreadable` set. False with the fault when the project cannot be read.
[[nodiscard]] INITDATBLK_EXPORT bool readProjectModel(const QString &projectPath,
                                                      ProjectModel *model, ProjectFault *fault,
                                                      ModelSymbols symbols = ModelSymbols::Read);

// Makes the existing project equal to `model` (PLC type and version, pages
// with names, order, texts and protection, symbols with texts and comments)
// in one transaction: on failure nothing has changed. Parts that are
// already equal are not written, so applying an unchanged model changes
// nothing, not even the stamp. The pages are written in one store write.
// `journal`: PrjStoreTransaction::Journal (InMemory only for a project file
// that no one else opens yet).
[[nodiscard]] INITDATBLK_EXPORT bool
applyProjectModel(const QString &projectPath, const ProjectModel &model, ProjectFault *fault,
                  PrjStoreTransaction::Journal journal = PrjStoreTransaction::Journal::OnDisk);

} // namespace initdat
