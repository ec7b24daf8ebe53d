/*
 * Renders info once through a Printer, so the text and JSON forms come from the same calls. A
 * field carries both a JSON key and a text label, while textField and textLine reach only the text
 * form. Names of pages with a password are gathered during the pages loop and listed after it.
 */
#include "cli/output/infooutput.h"

#include "cli/output/onelinename.h"

using namespace initdat;

namespace cli {

void renderInfo(Printer &p, const QString &projectPath, const ProjectModel &facts)
{
    p.beginObject();
    p.field("path", projectPath);
    p.field("plcType", facts.plcType, QStringLiteral("PLC type"), oneLineName(facts.plcType));
    p.field("plcVersion", facts.plcVersion, QStringLiteral("PLC version"),
            oneLineName(facts.plcVersion));
    p.field("vSize", facts.vSize, QStringLiteral("V memory"),
            QStringLiteral("%1 bytes").arg(facts.vSize));
    p.field("symbolCount", facts.symbols.size(), QStringLiteral("Symbols"));
    // The count line comes before the array, so the text form shows the count and then one escaped
    // name per page from the textLine inside the loop.
    p.textField(QStringLiteral("Pages"), QString::number(facts.pages.size()));
    p.beginArray("pages");
    QStringList protectedPages;
    for (int i = 0; i < facts.pages.size(); ++i) {
        const ProjectPage &page = facts.pages.at(i);
        p.beginObject(nullptr, Printer::Compact);
        p.field("index", i);
        p.field("name", page.name);
        p.textLine(oneLineName(page.name));
        p.field("passwordEnabled", page.passwordEnabled);
        p.endObject();
        if (page.passwordEnabled)
            protectedPages.append(page.name);
    }
    p.endArray();
    // A count, then exactly that many names: two protected pages give "2" followed by two name
    // lines.
    p.textField(QStringLiteral("Pages with a password"), QString::number(protectedPages.size()));
    for (const QString &name : protectedPages)
        p.textLine(oneLineName(name));
    p.endObject();
}

} // namespace cli
