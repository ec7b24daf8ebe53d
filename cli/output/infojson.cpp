/*
 * Reads a project's model and writes the --json form of info from it: one indented JSON object
 * whose pages array holds one compact object per page. readProjectFacts fills the model once and
 * writeInfoJson takes it as it stands, so the project is read only a single time.
 */
#include "cli/output/infojson.h"

#include "cli/commands/projectaccess.h"
#include "cli/output/jsonwriter.h"
#include "cli/platform/cliio.h"
#include "workflows/project/storereason.h"

using namespace initdat;

namespace cli {

bool readProjectFacts(const QString &projectPath, ProjectModel *facts)
{
    if (!requireProject(projectPath))
        return false;
    ProjectFault fault;
    // The fault's text is joined with the project path by projectMessage before fail prints it.
    if (!readProjectModel(projectPath, facts, &fault)) {
        fail(projectMessage(projectPath, fault.text()));
        return false;
    }
    return true;
}

int writeInfoJson(const QString &projectPath, const ProjectModel &facts)
{
    JsonWriter json;
    json.beginObject();
    json.field("path", projectPath);
    json.field("plcType", facts.plcType);
    json.field("plcVersion", facts.plcVersion);
    json.field("vSize", facts.vSize);
    json.field("symbolCount", facts.symbols.size());
    json.key("pages");
    json.beginArray();
    for (int i = 0; i < facts.pages.size(); ++i) {
        json.beginObject(JsonWriter::Compact);
        // The index is the page's position in facts.pages, counting from 0.
        json.field("index", i);
        json.field("name", facts.pages.at(i).name);
        json.field("passwordEnabled", facts.pages.at(i).passwordEnabled);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    // Every container opened above is closed before finish, which appends the final line feed.
    writeOut(json.finish());
    return ExitOk;
}

} // namespace cli
