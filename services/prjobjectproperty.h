// Properties of one project object: for a data page, its password and whether
// the password protects the page.
#pragma once

#include "prjproject.h"

class PRJSERVICES_EXPORT PrjObjectProperty
{
public:
    PrjObjectProperty() = default;

    // Loads the properties of the named child; a missing child gives the
    // defaults (no password, not enabled).
    PrjObjectProperty &getFromPrj(const QString &projectPath, PrjObject kind, const QString &name);
    bool pwdEnable() const;
    QString pwd();
    void setPwd(const QString &password);
    void setPwdEnable(bool enable);
    // Stores the properties for the named child. Reports nothing; a failure
    // is visible through prjLastError() and fails an enclosing PrjStoreTransaction.
    void saveToPrj(const QString &projectPath, PrjObject kind, const QString &name);

private:
    QString m_pwd;
    bool m_pwdEnable = false;
};
