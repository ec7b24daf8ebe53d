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

namespace {

RebuiltPage rebuiltPage(const decompile::RenderedPage &source, const QByteArray &text)
{
    RebuiltPage page;
    page.name = source.name;
    page.property.setPwdEnable(source.passwordEnabled);
    if (source.passwordEnabled)
        page.property.setPwd(source.password);
    page.text = text;
    return page;
}

// The rebuilt pages, then "_PLC_DATA0" when the fallback text is not empty.
bool replaceWithFallback(const QString &projectPath, QVector<RebuiltPage> &pages,
                         const QString &fallbackText)
{
    if (!fallbackText.isEmpty()) {
        RebuiltPage page;
        page.name = decompile::fallbackPageName();
        page.property.setPwdEnable(false);
        page.text = fallbackText.toLocal8Bit();
        pages.append(page);
    }
    return replaceDataPages(projectPath, pages);
}

} // namespace

bool replacePages(const QString &projectPath, const decompile::RenderOutput &rendered)
{
    QVector<RebuiltPage> pages;
    pages.reserve(rendered.pages.size() + 1);
    for (const decompile::RenderedPage &source : rendered.pages)
        pages.append(rebuiltPage(source, source.text.toLocal8Bit()));
    return replaceWithFallback(projectPath, pages, rendered.fallbackText);
}

bool replacePages(const QString &projectPath, const decompile::LocalRender &rendered)
{
    QVector<RebuiltPage> pages;
    pages.reserve(rendered.output.pages.size() + 1);
    for (int i = 0; i < rendered.output.pages.size(); ++i)
        pages.append(rebuiltPage(rendered.output.pages.at(i), rendered.texts.at(i)));
    return replaceWithFallback(projectPath, pages, rendered.output.fallbackText);
}
