// Groups several store calls on one project into one all-or-nothing
// transaction: commit() makes them permanent; destroying the scope without a
// successful commit rolls all of them back.
#pragma once

#include "prjservices_global.h"

#include <QString>

class PRJSERVICES_EXPORT PrjStoreTransaction
{
public:
    // Where the rollback journal of the transaction lies. InMemory is for a
    // project file that no one else opens yet (one built under a name of its
    // own and moved into place when complete): a rollback still undoes
    // everything, and the commit syncs only the file, once, where a journal
    // on disk costs syncs of its own. A crash before the commit ends may
    // leave such a file damaged, which is why no one else may use it.
    enum class Journal { OnDisk, InMemory };

    explicit PrjStoreTransaction(const QString &projectPath, Journal journal = Journal::OnDisk);
    ~PrjStoreTransaction();
    PrjStoreTransaction(const PrjStoreTransaction &) = delete;
    PrjStoreTransaction &operator=(const PrjStoreTransaction &) = delete;

    // True when the transaction could be started (the project exists and was
    // not held by another process beyond the busy timeout).
    bool isActive() const;
    // Commits. Fails, and rolls everything back, when the transaction is not
    // active, when any store write inside it failed (including writes whose
    // call reports no result, such as PrjObjectProperty::saveToPrj), or when
    // the commit itself fails.
    [[nodiscard]] bool commit();

private:
    QString m_projectPath;
    bool m_active = false;
    bool m_done = false;
};

// Makes the store reads of one job see one state of the project: from the
// first read to the end of the scope no other process can commit a change in
// between (a writer waits, within its busy timeout, until the scope ends). A
// compile reads the page list, every page and every page's properties under
// one scope, so a decompile running beside it cannot give it half of one page
// set and half of another. Inside an open PrjStoreTransaction of the same
// project the scope has nothing to add and does nothing.
class PRJSERVICES_EXPORT PrjStoreReadScope
{
public:
    explicit PrjStoreReadScope(const QString &projectPath);
    ~PrjStoreReadScope();
    PrjStoreReadScope(const PrjStoreReadScope &) = delete;
    PrjStoreReadScope &operator=(const PrjStoreReadScope &) = delete;

    // True when the reads of this scope see one state of the project.
    bool isActive() const { return m_active; }

private:
    QString m_projectPath;
    bool m_active = false;
};
