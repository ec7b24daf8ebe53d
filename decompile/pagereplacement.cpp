#include "decompile/pagereplacement.h"

#include "compiler/datapagerecord.h"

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
