// Project store of the programming environment: a project is one SQLite file
// named by its path. Data pages are the children of the object kind
// PrjInitDataPages (69), kept in project order; each child carries its content
// (the data page record) and its properties (PrjObjectProperty).
//
// Every call opens the project without ever creating it: a path that is no
// project makes the call fail (false, or an empty result). Each call is one
// transaction of its own unless a PrjStoreTransaction of the same project is
// open, in which case it joins that transaction.
#pragma once

#include "prjservices_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Kinds of project objects. The compiler uses only the data pages.
enum PrjObject {
    PrjInitDataPages = 69,
};

// --- Operations the compiler relies on ---------------------------------------

// All child names of a kind, in project order; empty when the project cannot be read.
PRJSERVICES_EXPORT QStringList getPrjObjectChildren(const QString &projectPath, PrjObject kind);
// The stored content of one child; false when the child is missing or unreadable.
PRJSERVICES_EXPORT bool getPrjObjectChildContent(const QString &projectPath, PrjObject kind,
                                                 const QString &name, QByteArray &content);
// Replaces the content of an existing child; false when it is missing or the write fails.
PRJSERVICES_EXPORT bool savePrjObjectChildContent(const QString &projectPath, PrjObject kind,
                                                  const QString &name, const QByteArray &content);
// Appends a new child with empty content and default properties. Refuses an
// empty name and a name that already exists among the children of that kind.
PRJSERVICES_EXPORT bool insertPrjObjectChild(const QString &projectPath, PrjObject kind,
                                             const QString &name);
// Removes a child with its content and properties; false when it does not exist.
PRJSERVICES_EXPORT bool deletePrjObjectChild(const QString &projectPath, PrjObject kind,
                                             const QString &name);
// The PLC type and version recorded in the project.
PRJSERVICES_EXPORT bool getPrjPlcTypeVersion(const QString &projectPath, QString &plcType,
                                             QString &plcVersion);
// At most 16 bytes that identify when anything a compile reads last changed:
// page texts, order, names, passwords and their enable flag, and symbols (the
// PLC type and version are fixed when the project is created). Every store
// write of those moves it forward; compiling an unchanged project twice
// therefore gives the same stamp.
PRJSERVICES_EXPORT QByteArray getInitDataBlkDateTimeStamp(const QString &projectPath);

// --- Project management (hosts and the command line) --------------------------

// Creates a new project file; refuses a path that already exists.
PRJSERVICES_EXPORT bool createPrjProject(const QString &projectPath, const QString &plcType,
                                         const QString &plcVersion);
// The files the store may keep beside a project while this process works on
// it: SQLite's journals ("-journal", "-wal", "-shm") and the file that
// createPrjProject builds before it links it into place. For a host that
// must remove a project it was building when it is interrupted.
PRJSERVICES_EXPORT QStringList prjSideFiles(const QString &projectPath);
// True when the path names a readable project.
PRJSERVICES_EXPORT bool isPrjProject(const QString &projectPath);
// Changes the PLC type and version recorded in an existing project.
PRJSERVICES_EXPORT bool setPrjPlcTypeVersion(const QString &projectPath, const QString &plcType,
                                             const QString &plcVersion);
// A one-line description of why the last failed store call of this thread
// failed (missing project, busy project, refused name, ...); empty after a success.
PRJSERVICES_EXPORT QString prjLastError();
// How long a store call waits for a project that another process holds
// (milliseconds, 5000 unless set); applies to open projects too.
PRJSERVICES_EXPORT void prjSetBusyTimeout(int milliseconds);

#ifdef PRJ_FAULT_INJECTION
// Test builds only: counting from this call, the n-th store write fails as if
// the disk had refused it (n = 0 switches failures off). Returns nothing; see
// prjStoreWriteCount for how many writes have been attempted since.
PRJSERVICES_EXPORT void prjFailNthStoreWrite(int n);
PRJSERVICES_EXPORT int prjStoreWriteCount();
// The same for store reads: the n-th read from this call on fails (n = 0
// switches failures off) as if the disk had refused it. A read is one call of
// getPrjObjectChildren, getPrjObjectChildContent, PrjObjectProperty::getFromPrj,
// getPrjPlcTypeVersion, getInitDataBlkDateTimeStamp or getPrjGlobalSymbols.
PRJSERVICES_EXPORT void prjFailNthStoreRead(int n);
PRJSERVICES_EXPORT int prjStoreReadCount();
#endif
