// Scope that groups store calls on one project into one transaction.
#include "prjtransaction.h"

#include "prjstoredb.h"

PrjStoreTransaction::PrjStoreTransaction(const QString &projectPath, Journal journal)
    : m_projectPath(projectPath),
      m_active(prjstore::beginTransaction(projectPath, journal == Journal::InMemory))
{
}

PrjStoreTransaction::~PrjStoreTransaction()
{
    // Only a transaction that began and was not ended by commit() is rolled back here. A failed
    // commit() still sets m_done, so the destructor never finishes that transaction a second time.
    if (m_active && !m_done)
        prjstore::finishTransaction(m_projectPath, false);
}

bool PrjStoreTransaction::isActive() const
{
    return m_active && !m_done;
}

bool PrjStoreTransaction::commit()
{
    if (!m_active || m_done) {
        prjstore::setError(QStringLiteral("no transaction is open on this project"));
        return false;
    }
    // m_done is set before finishing, so a second commit() on the same scope reports that no
    // transaction is open rather than finishing it again.
    m_done = true;
    return prjstore::finishTransaction(m_projectPath, true);
}

PrjStoreReadScope::PrjStoreReadScope(const QString &projectPath)
    : m_projectPath(projectPath), m_active(prjstore::beginRead(projectPath))
{
}

PrjStoreReadScope::~PrjStoreReadScope()
{
    if (m_active)
        prjstore::finishRead(m_projectPath);
}
