#include "decompile/pagereplacement.h"

#include "block/datapagerecord.h"

#include <prjobjectchildren.h>

bool replaceDataPages(const QString &projectPath, QVector<RebuiltPage> &pages)
{
    QVector<PrjObjectChild> children;
    children.reserve(pages.size());
    for (RebuiltPage &page : pages) {
        PrjObjectChild child;
        child.name = page.name;
        child.property = page.property;
        child.content = datapagerecord::encodeBytes(page.text);
        children.append(std::move(child));
    }
    // One store write: the old pages are deleted and the new ones written
    // with their properties and records, or nothing changes at all, so the
    // user never loses pages to a half-done replacement.
    return replacePrjObjectChildren(projectPath, PrjInitDataPages, children);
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
