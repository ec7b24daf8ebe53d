/*
 * Writes a project's summary as one JSON document. It first checks the project, then reads the PLC
 * type and version, the global symbols and the page names, and stops with a one-line reason at the
 * first read that fails. Only when every read succeeds does it build the document with JsonWriter
 * and write it out in one piece.
 */
#include "cli/infojson.h"

#include "cli/cliio.h"
#include "cli/jsonwriter.h"
#include "cli/projectaccess.h"

#include <plctypes.h>
#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

namespace cli {

int writeInfoJson(const QString &projectPath)
{
    if (!requireProject(projectPath))
        return ExitFailed;
    QString plcType;
    QString plcVersion;
    if (!getPrjPlcTypeVersion(projectPath, plcType, plcVersion))
        return fail(
            projectMessage(projectPath, storeReason(QStringLiteral("cannot read the PLC type"))));
    bool symbolsOk = false;
    const QList<PrjSymbolEntry> symbols = getPrjGlobalSymbols(projectPath, &symbolsOk);
    if (!symbolsOk)
        return fail(
            projectMessage(projectPath, storeReason(QStringLiteral("cannot read the symbols"))));
    const QStringList pages = getPrjObjectChildren(projectPath, PrjInitDataPages);
    // A project without pages also gives an empty list, so an empty list counts as a failure only
    // when prjLastError() holds a message.
    if (pages.isEmpty() && !prjLastError().isEmpty())
        return fail(projectMessage(projectPath, prjLastError()));

    JsonWriter json;
    json.beginObject();
    json.field("path", projectPath);
    json.field("plcType", plcType);
    json.field("plcVersion", plcVersion);
    json.field("vSize", getPlcAddrRange(plcType, plcVersion, QStringLiteral("V")));
    json.field("symbolCount", symbols.size());
    json.key("pages");
    json.beginArray();
    for (int i = 0; i < pages.size(); ++i) {
        PrjObjectProperty property;
        property.getFromPrj(projectPath, PrjInitDataPages, pages.at(i));
        // Each page object is compact, so it stays on one line inside the indented array.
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
