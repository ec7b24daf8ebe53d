#include "workflows/project/projectmodel.h"

#include "workflows/io/boundedread.h"
#include "workflows/io/utf8lines.h"
#include "workflows/project/storereason.h"

#include "block/datapagerecord.h"

#include <plctypes.h>
#include <prjobjectchildren.h>
#include <prjproject.h>
#include <prjtransaction.h>

#include <QVector>

namespace initdat {
namespace {

bool failWith(ProjectFault *fault, const QString &action, const QString &fallback)
{
    fault->action = action;
    fault->reason = storeReason(fallback);
    return false;
}

// The text of a stored page record as InitDatBlkCompiler::getDatBlock reads
// it; false for a damaged record.
bool recordText(const QByteArray &record, QString *text, QByteArray *textBytes)
{
    QByteArray header;
    if (datapagerecord::decode(record, &header, textBytes) ==
        datapagerecord::DecodeResult::Truncated)
        return false;
    *text = QString::fromLocal8Bit(textBytes->constData(), textBytes->size());
    return true;
}

// A name whose stored bytes are not UTF-8 is read with U+FFFD in their
// place, and no page has that name: every call that takes the page by its
// name fails. Only such names are looked up again. False (fault set) when
// the store cannot be read.
bool checkLookup(const QString &projectPath, ProjectPage *page, ProjectFault *fault)
{
    if (!page->name.contains(QChar(QChar::ReplacementCharacter)))
        return true;
    QByteArray content;
    if (getPrjObjectChildContent(projectPath, PrjInitDataPages, page->name, content))
        return true;
    if (!prjLastError().startsWith(QLatin1String("there is no")))
        return failWith(fault, QStringLiteral("cannot read page '%1'").arg(page->name),
                        QStringLiteral("unreadable"));
    page->unreadable = QStringLiteral("its name in the project is not UTF-8 (U+FFFD stands for "
                                      "the bytes that are not), so the page cannot be read by "
                                      "its name");
    return true;
}

bool readPage(const QString &projectPath, const PrjObjectChild &child, ProjectPage *page,
              ProjectFault *fault)
{
    page->name = child.name;
    if (!checkLookup(projectPath, page, fault))
        return false;
    // A page that cannot be taken by its name has no text nor password for
    // any call that names it: the model gives it none either.
    if (!page->unreadable.isEmpty())
        return true;
    PrjObjectProperty property = child.property; // pwd() is not const
    page->password = property.pwd();
    page->passwordEnabled = property.pwdEnable();
    QByteArray textBytes;
    if (!recordText(child.content, &page->text, &textBytes)) {
        page->unreadable = QStringLiteral("unreadable");
        return true;
    }
    // One pass over the whole text; only a text that is not UTF-8 is read
    // again line by line to find the line.
    QString decoded;
    int badLine = 0;
    if (!decodeUtf8(textBytes, &decoded) && !decodeUtf8Lines(textBytes, &decoded, &badLine))
        page->firstNonUtf8Line = badLine;
    return true;
}

// True when the stored pages are those of the model already: names, order,
// texts as the library reads them, and protection.
bool samePages(const QVector<PrjObjectChild> &stored, const QList<ProjectPage> &pages)
{
    if (stored.size() != pages.size())
        return false;
    for (int i = 0; i < stored.size(); ++i) {
        const PrjObjectChild &have = stored.at(i);
        const ProjectPage &want = pages.at(i);
        PrjObjectProperty property = have.property;
        QString text;
        QByteArray textBytes;
        if (have.name != want.name || !recordText(have.content, &text, &textBytes) ||
            text != want.text || property.pwdEnable() != want.passwordEnabled ||
            property.pwd() != want.password)
            return false;
    }
    return true;
}

bool applyPlc(const QString &projectPath, const ProjectModel &model, ProjectFault *fault)
{
    QString type;
    QString version;
    if (!getPrjPlcTypeVersion(projectPath, type, version))
        return failWith(fault, QString(), QStringLiteral("cannot read the PLC type"));
    if (type == model.plcType && version == model.plcVersion)
        return true;
    if (!setPrjPlcTypeVersion(projectPath, model.plcType, model.plcVersion))
        return failWith(fault, QStringLiteral("cannot set the PLC type"),
                        QStringLiteral("refused by the project"));
    return true;
}

bool applyPages(const QString &projectPath, const ProjectModel &model, ProjectFault *fault)
{
    QVector<PrjObjectChild> stored;
    if (!getPrjObjectChildrenContent(projectPath, PrjInitDataPages, stored))
        return failWith(fault, QString(), QStringLiteral("cannot read the pages"));
    if (samePages(stored, model.pages))
        return true;
    QVector<PrjObjectChild> children;
    children.reserve(model.pages.size());
    for (const ProjectPage &page : model.pages) {
        PrjObjectChild child;
        child.name = page.name;
        child.content = datapagerecord::encode(page.text);
        child.property.setPwd(page.password);
        child.property.setPwdEnable(page.passwordEnabled);
        children.append(std::move(child));
    }
    if (!replacePrjObjectChildren(projectPath, PrjInitDataPages, children))
        return failWith(fault, QStringLiteral("cannot store the pages"),
                        QStringLiteral("refused by the project"));
    return true;
}

// Writes the model's symbols as one replacement of the table when any
// differs from the project's (one removed, added, or with another text or
// comment); an equal table stays untouched.
bool applySymbols(const QString &projectPath, const ProjectModel &model, ProjectFault *fault)
{
    const bool bytes = !model.symbolTable.isEmpty();
    bool equal = false;
    const bool compared = bytes
                              ? comparePrjGlobalSymbolTable(projectPath, model.symbolTable, &equal)
                              : comparePrjGlobalSymbols(projectPath, model.symbols, &equal);
    if (!compared)
        return failWith(fault, QString(), QStringLiteral("cannot read the symbols"));
    if (equal)
        return true;
    const bool replaced = bytes ? replacePrjGlobalSymbolTable(projectPath, model.symbolTable)
                                : replacePrjGlobalSymbols(projectPath, model.symbols);
    if (!replaced)
        return failWith(fault, QStringLiteral("cannot store the symbols"),
                        QStringLiteral("refused by the project"));
    return true;
}

} // namespace

QString ProjectFault::text() const
{
    return action.isEmpty() ? reason : QStringLiteral("%1: %2").arg(action, reason);
}

bool readProjectModel(const QString &projectPath, ProjectModel *model, ProjectFault *fault,
                      ModelSymbols symbols)
{
    *model = ProjectModel();
    const PrjStoreReadScope scope(projectPath);
    if (!scope.isActive() || !getPrjPlcTypeVersion(projectPath, model->plcType, model->plcVersion))
        return failWith(fault, QString(), QStringLiteral("cannot read the project"));
    model->vSize = getPlcAddrRange(model->plcType, model->plcVersion, QStringLiteral("V"));
    QVector<PrjObjectChild> children;
    if (!getPrjObjectChildrenContent(projectPath, PrjInitDataPages, children))
        return failWith(fault, QString(), QStringLiteral("cannot read the pages"));
    model->pages.reserve(children.size());
    for (const PrjObjectChild &child : children) {
        ProjectPage page;
        if (!readPage(projectPath, child, &page, fault))
            return false;
        model->pages.append(page);
    }
    bool ok = true;
    if (symbols == ModelSymbols::Read)
        model->symbols = getPrjGlobalSymbols(projectPath, &ok);
    if (!ok)
        return failWith(fault, QString(), QStringLiteral("cannot read the symbols"));
    // A project without a stamp is still read: the stamp then stays empty.
    model->stamp = getInitDataBlkDateTimeStamp(projectPath);
    return true;
}

bool applyProjectModel(const QString &projectPath, const ProjectModel &model, ProjectFault *fault,
                       PrjStoreTransaction::Journal journal)
{
    PrjStoreTransaction transaction(projectPath, journal);
    if (!transaction.isActive())
        return failWith(fault, QString(), QStringLiteral("cannot open the project"));
    if (!applyPlc(projectPath, model, fault) || !applyPages(projectPath, model, fault) ||
        !applySymbols(projectPath, model, fault))
        return false;
    if (!transaction.commit())
        return failWith(fault, QString(), QStringLiteral("cannot save the project"));
    return true;
}

} // namespace initdat
