// Password properties of project objects, stored beside the object's content.
#include "prjobjectproperty.h"

#include "prjstoredb.h"

#include <sqlite3.h>

using prjstore::Db;
using prjstore::Statement;

PrjObjectProperty &PrjObjectProperty::getFromPrj(const QString &projectPath, PrjObject kind,
                                                 const QString &name)
{
    // Reset first, so that a missing child or a failed read leaves the defaults and not the values
    // of an earlier load. The result of withProject is dropped, so a read error shows only through
    // prjLastError.
    m_pwd.clear();
    m_pwdEnable = false;
    prjstore::withProject(projectPath, [&](Db &db) {
        Statement read(db, "SELECT pwd, pwd_enable FROM objects WHERE kind = ?1 AND name = ?2");
        if (!read.isValid())
            return false;
        read.bind(1, qint64(kind)).bind(2, name);
        const int rc = read.step();
        if (rc == SQLITE_ROW) {
            m_pwd = read.textColumn(0);
            m_pwdEnable = read.intColumn(1) != 0;
            return true;
        }
        if (rc != SQLITE_DONE)
            prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        // A missing child has the defaults; that is no error.
        return rc == SQLITE_DONE;
    });
    // Returning *this lets a caller load and read in one expression, such as getFromPrj(path,
    // kind, name).pwdEnable().
    return *this;
}

bool PrjObjectProperty::pwdEnable() const
{
    return m_pwdEnable;
}

QString PrjObjectProperty::pwd()
{
    return m_pwd;
}

void PrjObjectProperty::setPwd(const QString &password)
{
    m_pwd = password;
}

void PrjObjectProperty::setPwdEnable(bool enable)
{
    m_pwdEnable = enable;
}

void PrjObjectProperty::saveToPrj(const QString &projectPath, PrjObject kind, const QString &name)
{
    // The result goes to prjLastError and to an enclosing transaction only:
    // this call has no result of its own.
    prjstore::write(projectPath, [&](Db &db) {
        Statement save(db, "UPDATE objects SET pwd = ?1, pwd_enable = ?2 "
                           "WHERE kind = ?3 AND name = ?4");
        if (!save.isValid())
            return false;
        save.bind(1, m_pwd)
            .bind(2, qint64(m_pwdEnable ? 1 : 0))
            .bind(3, qint64(kind))
            .bind(4, name);
        const int rc = save.step();
        if (rc != SQLITE_DONE) {
            prjstore::setSqlError(db, rc, QStringLiteral("cannot write project"));
            return false;
        }
        // An UPDATE that matches no row still ends in SQLITE_DONE. sqlite3_changes tells a missing
        // child from a saved one, and with no row changed the write fails and prjstore::write
        // rolls it back.
        if (sqlite3_changes(db.handle) == 0) {
            prjstore::setError(QStringLiteral("there is no %1 named \"%2\"")
                                   .arg(kind == PrjInitDataPages ? QStringLiteral("page")
                                                                 : QStringLiteral("object"),
                                        name));
            return false;
        }
        // Saving the properties of a data page also moves the pages stamp that
        // getInitDataBlkDateTimeStamp reads, so a compile sees the change. Other kinds leave the
        // stamp alone.
        return kind != PrjInitDataPages || prjstore::touchPages(db);
    });
}
