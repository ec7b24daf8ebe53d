// Reading and replacing all children of one object kind at once.
#include "prjobjectchildren.h"

#include "prjstoredb.h"

#include <sqlite3.h>

using prjstore::Db;
using prjstore::Statement;

namespace {

// Runs a write statement that must complete; a fault injected for this step
// fails it as a refused disk write would.
bool stepWrite(Db &db, Statement &stmt)
{
    if (prjstore::injectedWriteFault())
        return false;
    const int rc = stmt.step();
    if (rc == SQLITE_DONE)
        return true;
    prjstore::setSqlError(db, rc, QStringLiteral("cannot write project"));
    return false;
}

bool deleteAllChildren(Db &db, PrjObject kind)
{
    Statement remove(db, "DELETE FROM objects WHERE kind = ?1");
    if (!remove.isValid())
        return false;
    remove.bind(1, qint64(kind));
    return stepWrite(db, remove);
}

bool insertChildren(Db &db, PrjObject kind, const QVector<PrjObjectChild> &children)
{
    Statement insert(db, "INSERT INTO objects(kind, name, position, content, pwd, pwd_enable) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!insert.isValid())
        return false;
    qint64 position = 0;
    for (const PrjObjectChild &child : children) {
        if (child.name.isEmpty()) {
            prjstore::setError(QStringLiteral("a %1 needs a name").arg(prjstore::childWord(kind)));
            return false;
        }
        // pwd() is not const; a copy of the property shares its text.
        PrjObjectProperty property = child.property;
        insert.reset();
        insert.bind(1, qint64(kind))
            .bind(2, child.name)
            .bind(3, ++position)
            .bind(4, child.content)
            .bind(5, property.pwd())
            .bind(6, qint64(property.pwdEnable() ? 1 : 0));
        if (prjstore::injectedWriteFault())
            return false;
        const int rc = insert.step();
        if (rc == SQLITE_DONE)
            continue;
        if (rc == SQLITE_CONSTRAINT_UNIQUE) {
            prjstore::setError(QStringLiteral("a %1 named \"%2\" already exists")
                                   .arg(prjstore::childWord(kind), child.name));
        } else {
            prjstore::setSqlError(db, rc, QStringLiteral("cannot write project"));
        }
        return false;
    }
    return true;
}

} // namespace

bool getPrjObjectChildrenContent(const QString &projectPath, PrjObject kind,
                                 QVector<PrjObjectChild> &children)
{
    children.clear();
    return prjstore::withProject(projectPath, [&](Db &db) {
        Statement list(db, "SELECT name, content, pwd, pwd_enable FROM objects "
                           "WHERE kind = ?1 ORDER BY position");
        if (!list.isValid())
            return false;
        list.bind(1, qint64(kind));
        int rc;
        while ((rc = list.step()) == SQLITE_ROW) {
            PrjObjectChild child;
            child.name = list.textColumn(0);
            child.content = list.blobColumn(1);
            child.property.setPwd(list.textColumn(2));
            child.property.setPwdEnable(list.intColumn(3) != 0);
            children.append(std::move(child));
        }
        if (rc == SQLITE_DONE) {
            // The caller now holds every record; the pages SQLite cached
            // while reading them would be a second copy of all of it for as
            // long as the connection lives. A later read takes them from
            // the file again.
            list.reset();
            sqlite3_db_release_memory(db.handle);
            return true;
        }
        children.clear();
        prjstore::setSqlError(db, rc, QStringLiteral("cannot read project"));
        return false;
    });
}

bool replacePrjObjectChildren(const QString &projectPath, PrjObject kind,
                              const QVector<PrjObjectChild> &children)
{
    // prjstore::write runs this in one transaction (or one savepoint of an
    // open one) and rolls all of it back when any step fails.
    return prjstore::write(projectPath, [&](Db &db) {
        return deleteAllChildren(db, kind) && insertChildren(db, kind, children) &&
               (kind != PrjInitDataPages ||
                (!prjstore::injectedWriteFault() && prjstore::touchPages(db)));
    });
}
