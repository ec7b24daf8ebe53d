#include "workflows/exchange/projectimport.h"

#include "compiler/initdatblkcompiler.h"

#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjtransaction.h>

#include <QHash>

namespace initdat {
namespace {

QString reasonOr(const QString &fallback)
{
    const QString reason = prjLastError();
    return reason.isEmpty() ? fallback : reason;
}

QString storedPassword(const ExportedPage &page)
{
    QString password;
    if (page.hasPassword && !decodePagePassword(page.password, &password))
        return QString(); // checked when the export was read
    return password;
}

// True when the project's pages are those of the export already.
bool samePages(const QString &projectPath, const ExportedProject &project)
{
    const QStringList names = getPrjObjectChildren(projectPath, PrjInitDataPages);
    if (names.size() != project.pages.size())
        return false;
    for (int i = 0; i < names.size(); ++i) {
        const ExportedPage &page = project.pages.at(i);
        QString text;
        PrjObjectProperty property;
        property.getFromPrj(projectPath, PrjInitDataPages, names.at(i));
        if (names.at(i) != page.name ||
            !InitDatBlkCompiler::getDatBlock(projectPath, page.name, text) || text != page.text ||
            property.pwdEnable() != page.passwordEnabled || property.pwd() != storedPassword(page))
            return false;
    }
    return true;
}

bool replacePages(const QString &projectPath, const ExportedProject &project, QString *error)
{
    for (const QString &name : getPrjObjectChildren(projectPath, PrjInitDataPages)) {
        if (!deletePrjObjectChild(projectPath, PrjInitDataPages, name)) {
            *error = QStringLiteral("cannot remove page '%1': %2")
                         .arg(name, reasonOr(QStringLiteral("refused by the project")));
            return false;
        }
    }
    for (const ExportedPage &page : project.pages) {
        if (!InitDatBlkCompiler::insertDatBlock(projectPath, page.name, page.text)) {
            *error = QStringLiteral("cannot store page '%1': %2")
                         .arg(page.name, reasonOr(QStringLiteral("refused by the project")));
            return false;
        }
        if (!page.hasPassword)
            continue;
        PrjObjectProperty property;
        property.setPwd(storedPassword(page));
        property.setPwdEnable(page.passwordEnabled);
        property.saveToPrj(projectPath, PrjInitDataPages, page.name);
        if (!prjLastError().isEmpty()) {
            *error = QStringLiteral("cannot store the password of page '%1': %2")
                         .arg(page.name, prjLastError());
            return false;
        }
    }
    return true;
}

bool replaceSymbols(const QString &projectPath, const ExportedProject &project, QString *error)
{
    bool ok = false;
    const QList<PrjSymbolEntry> current = getPrjGlobalSymbols(projectPath, &ok);
    if (!ok) {
        *error = reasonOr(QStringLiteral("cannot read the symbols"));
        return false;
    }
    QHash<QString, const PrjSymbolEntry *> wanted;
    for (const PrjSymbolEntry &symbol : project.symbols)
        wanted.insert(symbol.name, &symbol);
    QHash<QString, const PrjSymbolEntry *> have;
    for (const PrjSymbolEntry &symbol : current) {
        have.insert(symbol.name, &symbol);
        if (!wanted.contains(symbol.name) && !removePrjGlobalSymbol(projectPath, symbol.name)) {
            *error = QStringLiteral("cannot remove symbol '%1': %2")
                         .arg(symbol.name, reasonOr(QStringLiteral("refused by the project")));
            return false;
        }
    }
    for (const PrjSymbolEntry &symbol : project.symbols) {
        const PrjSymbolEntry *old = have.value(symbol.name);
        if (old && old->text == symbol.text && old->comment == symbol.comment)
            continue;
        if (!setPrjGlobalSymbol(projectPath, symbol.name, symbol.text, symbol.comment)) {
            *error = QStringLiteral("cannot store symbol '%1': %2")
                         .arg(symbol.name, reasonOr(QStringLiteral("refused by the project")));
            return false;
        }
    }
    return true;
}

bool importPlc(const QString &projectPath, const ExportedProject &project, QString *error)
{
    QString type;
    QString version;
    if (!getPrjPlcTypeVersion(projectPath, type, version)) {
        *error = reasonOr(QStringLiteral("cannot read the PLC type"));
        return false;
    }
    if (type == project.plcType && version == project.plcVersion)
        return true;
    if (!setPrjPlcTypeVersion(projectPath, project.plcType, project.plcVersion)) {
        *error = QStringLiteral("cannot set the PLC type: %1")
                     .arg(reasonOr(QStringLiteral("refused by the project")));
        return false;
    }
    return true;
}

} // namespace

bool importIntoProject(const QString &projectPath, const ExportedProject &project, QString *error)
{
    PrjStoreTransaction transaction(projectPath);
    if (!transaction.isActive()) {
        *error = reasonOr(QStringLiteral("cannot open the project"));
        return false;
    }
    if (!importPlc(projectPath, project, error))
        return false;
    if (!samePages(projectPath, project) && !replacePages(projectPath, project, error))
        return false;
    if (!replaceSymbols(projectPath, project, error))
        return false;
    if (!transaction.commit()) {
        *error = reasonOr(QStringLiteral("cannot save the project"));
        return false;
    }
    return true;
}

} // namespace initdat
