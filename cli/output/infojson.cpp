#include "cli/output/infojson.h"

#include "cli/commands/projectaccess.h"
#include "cli/output/jsonwriter.h"
#include "cli/platform/cliio.h"
#include "workflows/project/storereason.h"

#include <plctypes.h>
#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

using namespace initdat;

namespace cli {

bool readProjectFacts(const QString &projectPath, ProjectFacts *facts)
{
    if (!requireProject(projectPath))
        return false;
    if (!getPrjPlcTypeVersion(projectPath, facts->plcType, facts->plcVersion)) {
        fail(projectMessage(projectPath, storeReason(QStringLiteral("cannot read the PLC type"))));
        return false;
    }
    bool symbolsOk = false;
    facts->symbols = getPrjGlobalSymbols(projectPath, &symbolsOk);
    if (!symbolsOk) {
        fail(projectMessage(projectPath, storeReason(QStringLiteral("cannot read the symbols"))));
        return false;
    }
    facts->pages = getPrjObjectChildren(projectPath, PrjInitDataPages);
    if (facts->pages.isEmpty() && !prjLastError().isEmpty()) {
        fail(projectMessage(projectPath, prjLastError()));
        return false;
    }
    return true;
}

int writeInfoJson(const QString &projectPath, const ProjectFacts &facts)
{
    const QString &plcType = facts.plcType;
    const QString &plcVersion = facts.plcVersion;
    const QStringList &pages = facts.pages;
    JsonWriter json;
    json.beginObject();
    json.field("path", projectPath);
    json.field("plcType", plcType);
    json.field("plcVersion", plcVersion);
    json.field("vSize", getPlcAddrRange(plcType, plcVersion, QStringLiteral("V")));
    json.field("symbolCount", facts.symbols.size());
    json.key("pages");
    json.beginArray();
    for (int i = 0; i < pages.size(); ++i) {
        PrjObjectProperty property;
        property.getFromPrj(projectPath, PrjInitDataPages, pages.at(i));
        json.beginObject(JsonWriter::Compact);
        json.field("index", i);
        json.field("name", pages.at(i));
        json.field("passwordEnabled", property.pwdEnable());
        json.endObject();
    }
    json.endArray();
    json.endObject();
    writeOut(json.finish());
    return ExitOk;
}

} // namespace cli
