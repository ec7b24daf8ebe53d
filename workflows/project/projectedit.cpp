/*
 * Runs single project edits and checks for hosts through the project store; each returns false
 * with one whole line of reason on failure. Failure text is built by storeMessage and refusal,
 * which wrap storeReason so that the store's own reason is used when it gave one and a fixed
 * fallback phrase otherwise. Edits that must land together open a PrjStoreTransaction first and
 * commit only after every step has succeeded, so an early return never reaches the commit. The
 * page checks and the listing all read the page list through pageNames, which tells an empty list
 * apart from an unreadable one.
 */
#include "workflows/project/projectedit.h"

#include "workflows/project/storereason.h"

#include "block/datapagerecord.h"
#include "compiler/initdatblkcompiler.h"

#include <plctypes.h>
#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>
#include <prjtransaction.h>

#include <QFileInfo>

namespace initdat {
namespace {

// "PROJECT: REASON" with the store's reason, or `fallback` when it gave none.
QString storeMessage(const QString &projectPath, const QString &fallback)
{
    return projectMessage(projectPath, storeReason(fallback));
}

// "PROJECT: WHAT 'NAME': REASON" with the store's reason or `fallback`.
QString refusal(const QString &projectPath, const QString &what, const QString &name,
                const QString &fallback)
{
    // Example: refusal("p.idp", "cannot remove page", "X", "refused by the project") with no store
    // reason gives "p.idp: cannot remove page 'X': refused by the project".
    return QStringLiteral("%1: %2 '%3': %4").arg(projectPath, what, name, storeReason(fallback));
}

// The page list; an empty list with a reason from the store means that it
// could not be read (a busy or damaged project).
bool pageNames(const QString &projectPath, QStringList *names, QString *reason)
{
    *names = getPrjObjectChildren(projectPath, PrjInitDataPages);
    const QString storeError = prjLastError();
    // A project may have no pages, so an empty list counts as a failure only when the store also
    // reports an error.
    if (names->isEmpty() && !storeError.isEmpty()) {
        *reason = projectMessage(projectPath, storeError);
        return false;
    }
    return true;
}

} // namespace

bool createProject(const QString &projectPath, const QString &plcType, const QString &plcVersion,
                   QString *reason)
{
    // A V range of 0 refuses the type and version before the path is looked at, and the message
    // lists the known types to choose from.
    if (getPlcAddrRange(plcType, plcVersion, QStringLiteral("V")) == 0) {
        *reason =
            QStringLiteral("PLC type '%1' with version '%2' has no V memory (known types: %3)")
                .arg(plcType, plcVersion, knownPlcTypes().join(QLatin1String(", ")));
        return false;
    }
    if (QFileInfo::exists(projectPath)) {
        *reason = QStringLiteral("%1: file exists").arg(projectPath);
        return false;
    }
    if (createPrjProject(projectPath, plcType, plcVersion))
        return true;
    *reason = storeMessage(projectPath, QStringLiteral("cannot create the project"));
    return false;
}

bool checkProject(const QString &projectPath, QString *reason)
{
    if (isPrjProject(projectPath))
        return true;
    // A missing file gets its own message; any other failure takes the store's reason, falling
    // back to "not a project file".
    if (!QFileInfo::exists(projectPath))
        *reason = QStringLiteral("%1: no such project file").arg(projectPath);
    else
        *reason = storeMessage(projectPath, QStringLiteral("not a project file"));
    return false;
}

bool checkPage(const QString &projectPath, const QString &pageName, QString *reason)
{
    QStringList names;
    if (!pageNames(projectPath, &names, reason))
        return false;
    if (names.contains(pageName))
        return true;
    *reason = QStringLiteral("%1: no page named '%2'").arg(projectPath, pageName);
    return false;
}

bool checkRoomForPage(const QString &projectPath, QString *reason)
{
    const int maxPages = InitDatBlkCompiler::maxPageCount;
    QStringList names;
    if (!pageNames(projectPath, &names, reason))
        return false;
    // Example: with maxPages pages already stored the check fails, and with one fewer it passes,
    // so an add that follows it never goes beyond maxPages.
    if (names.size() < maxPages)
        return true;
    *reason = QStringLiteral("%1: the project already has %2 pages, the most that a compile takes")
                  .arg(projectPath, QString::number(maxPages));
    return false;
}

bool listPages(const QString &projectPath, QStringList *names, QString *reason)
{
    return pageNames(projectPath, names, reason);
}

bool readPage(const QString &projectPath, const QString &pageName, QString *text, QString *reason)
{
    // The fallback names a damaged record and is used only when the store gives no reason of its
    // own.
    if (InitDatBlkCompiler::getDatBlock(projectPath, pageName, *text))
        return true;
    *reason = QStringLiteral("%1: page '%2' cannot be read: %3")
                  .arg(projectPath, pageName, storeReason(QStringLiteral("its record is damaged")));
    return false;
}

bool addPage(const QString &projectPath, const QString &pageName, const QString &text,
             QString *reason)
{
    PrjStoreTransaction transaction(projectPath);
    if (!transaction.isActive()) {
        *reason = storeMessage(projectPath, QStringLiteral("cannot open the project"));
        return false;
    }
    // The room check runs after the transaction has opened, so the counting and the insert both
    // happen under it and another host cannot take the last slot in between.
    if (!checkRoomForPage(projectPath, reason))
        return false;
    if (!InitDatBlkCompiler::insertDatBlock(projectPath, pageName, text)) {
        *reason = refusal(projectPath, QStringLiteral("cannot add page"), pageName,
                          QStringLiteral("refused by the project"));
        return false;
    }
    // Nothing is saved until this commit; a failure here is reported as a save failure, not as a
    // refused page.
    if (!transaction.commit()) {
        *reason = storeMessage(projectPath, QStringLiteral("cannot save the page"));
        return false;
    }
    return true;
}

bool setPageText(const QString &projectPath, const QString &pageName, const QString &text,
                 QString *reason)
{
    // The text is stored through datapagerecord::encode as the page's record content, in a single
    // store call without a transaction.
    if (savePrjObjectChildContent(projectPath, PrjInitDataPages, pageName,
                                  datapagerecord::encode(text)))
        return true;
    *reason = refusal(projectPath, QStringLiteral("cannot save page"), pageName,
                      QStringLiteral("refused by the project"));
    return false;
}

bool removePage(const QString &projectPath, const QString &pageName, QString *reason)
{
    if (deletePrjObjectChild(projectPath, PrjInitDataPages, pageName))
        return true;
    *reason = refusal(projectPath, QStringLiteral("cannot remove page"), pageName,
                      QStringLiteral("refused by the project"));
    return false;
}

bool setPagePassword(const QString &projectPath, const QString &pageName, const QString &password,
                     QString *reason)
{
    PrjStoreTransaction transaction(projectPath);
    if (!transaction.isActive()) {
        *reason = storeMessage(projectPath, QStringLiteral("cannot open the project"));
        return false;
    }
    PrjObjectProperty property;
    // The page's current properties are loaded first, so that saving writes the other fields back
    // as they were.
    property.getFromPrj(projectPath, PrjInitDataPages, pageName);
    // Only a null password disables protection: an empty but non-null string is set as the
    // password and enabled, and disabling keeps the stored password in place.
    if (password.isNull()) {
        property.setPwdEnable(false);
    } else {
        property.setPwd(password);
        property.setPwdEnable(true);
    }
    // saveToPrj reports nothing itself; inside the transaction its failure
    // shows in the commit.
    property.saveToPrj(projectPath, PrjInitDataPages, pageName);
    if (transaction.commit())
        return true;
    *reason = refusal(projectPath, QStringLiteral("cannot save the password of page"), pageName,
                      QStringLiteral("refused by the project"));
    return false;
}

bool setSymbol(const QString &projectPath, const QString &name, const QString &text,
               const QString &comment, QString *reason)
{
    if (setPrjGlobalSymbol(projectPath, name, text, comment))
        return true;
    *reason = refusal(projectPath, QStringLiteral("cannot set symbol"), name,
                      QStringLiteral("refused by the project"));
    return false;
}

bool removeSymbol(const QString &projectPath, const QString &name, QString *reason)
{
    // The fallback assumes the symbol was absent when the store gives no reason.
    if (removePrjGlobalSymbol(projectPath, name))
        return true;
    *reason = refusal(projectPath, QStringLiteral("cannot remove symbol"), name,
                      QStringLiteral("no such symbol"));
    return false;
}

bool listSymbols(const QString &projectPath, QList<PrjSymbolEntry> *symbols, QString *reason)
{
    // Success is judged by ok, not by the list, so a project with no symbols returns true with an
    // empty list.
    bool ok = false;
    *symbols = getPrjGlobalSymbols(projectPath, &ok);
    if (ok)
        return true;
    *reason = storeMessage(projectPath, QStringLiteral("cannot read the symbols"));
    return false;
}

bool setSymbols(const QString &projectPath, const QList<SymbolAtLine> &symbols,
                const QString &source, QString *reason)
{
    PrjStoreTransaction transaction(projectPath);
    if (!transaction.isActive()) {
        *reason = storeMessage(projectPath, QStringLiteral("cannot open the project"));
        return false;
    }
    for (const SymbolAtLine &symbol : symbols) {
        // The first refused symbol returns before the commit, so none of the symbols set earlier
        // in the loop are saved.
        if (!setPrjGlobalSymbol(projectPath, symbol.name, symbol.text, symbol.comment)) {
            *reason = QStringLiteral("%1:%2: symbol '%3' refused: %4")
                          .arg(source, QString::number(symbol.line), symbol.name,
                               storeReason(QStringLiteral("refused by the project")));
            return false;
        }
    }
    if (transaction.commit())
        return true;
    *reason = storeMessage(projectPath, QStringLiteral("cannot save the symbols"));
    return false;
}

int projectVAreaSize(const QString &projectPath)
{
    QString plcType;
    QString plcVersion;
    getPrjPlcTypeVersion(projectPath, plcType, plcVersion);
    return int(getPlcAddrRange(plcType, plcVersion, QStringLiteral("V")));
}

} // namespace initdat
