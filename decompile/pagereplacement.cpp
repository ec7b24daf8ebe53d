#include "decompile/pagereplacement.h"

#include "block/datapagerecord.h"

#include <prjproject.h>
#include <prjtransaction.h>

bool replaceDataPages(const QString &projectPath, QVector<RebuiltPage> &pages)
{
    // Leaving any early return without commit() rolls every change back, so
    // the user never loses pages to a half-done replacement.
    PrjStoreTransaction transaction(projectPath);
    if (!transaction.isActive())
        return false;
    const QStringList existing = getPrjObjectChildren(projectPath, PrjInitDataPages);
    // A page list that could not be read would leave the old pages beside
    // the new ones.
    if (existing.isEmpty() && !prjLastError().isEmpty())
        return false;
    for (const QString &name : existing) {
        if (!deletePrjObjectChild(projectPath, PrjInitDataPages, name))
            return false;
    }
    for (RebuiltPage &page : pages) {
        if (!insertPrjObjectChild(projectPath, PrjInitDataPages, page.name))
            return false;
        // saveToPrj reports nothing itself; a failure fails the commit.
        page.property.saveToPrj(projectPath, PrjInitDataPages, page.name);
        if (!savePrjObjectChildContent(projectPath, PrjInitDataPages, page.name,
                                       datapagerecord::encodeBytes(page.text))) {
            return false;
        }
    }
    return transaction.commit();
}

bool replacePages(const QString &projectPath, const decompile::RenderOutput &rendered)
{
    QVector<RebuiltPage> pages;
    pages.reserve(rendered.pages.size() + 1);
    for (const decompile::RenderedPage &source : rendered.pages) {
        RebuiltPage page;
        page.name = source.name;
        page.property.setPwdEnable(source.passwordEnabled);
        if (source.passwordEnabled)
            page.property.setPwd(source.password);
        page.text = source.text.toLocal8Bit();
        pages.append(page);
    }
    if (!rendered.fallbackText.isEmpty()) {
        RebuiltPage page;
        page.name = decompile::fallbackPageName();
        page.property.setPwdEnable(false);
        page.text = rendered.fallbackText.toLocal8Bit();
        pages.append(page);
    }
    return replaceDataPages(projectPath, pages);
}
