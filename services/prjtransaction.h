// Groups several store calls on one project into one all-or-nothing
// transaction: commit() makes them permanent; destroying the scope without a
// successful commit rolls all of them back.
#pragma once

#include "prjservices_global.h"

#include <QString>

class PRJSERVICES_EXPORT PrjStoreTransaction
{
public:
    explicit PrjStoreTransaction(const QString &projectPath);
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
