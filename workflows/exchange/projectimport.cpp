#include "workflows/exchange/projectimport.h"

namespace initdat {

ProjectModel projectModelFromExport(const ExportedProject &project)
{
    ProjectModel model;
    model.plcType = project.plcType;
    model.plcVersion = project.plcVersion;
    model.pages.reserve(project.pages.size());
    for (const ExportedPage &exported : project.pages) {
        ProjectPage page;
        page.name = exported.name;
        page.text = exported.text;
        page.passwordEnabled = exported.passwordEnabled;
        // Checked when the export was read: a password that does not decode
        // never gets here, and is stored as none.
        if (exported.hasPassword && !decodePagePassword(exported.password, &page.password))
            page.password.clear();
        model.pages.append(page);
    }
    model.symbols = project.symbols;
    model.symbolTable = project.symbolTable;
    return model;
}

bool importIntoProject(const QString &projectPath, const ExportedProject &project, QString *error)
{
    ProjectFault fault;
    if (applyProjectModel(projectPath, projectModelFromExport(project), &fault))
        return true;
    *error = fault.text();
    return false;
}

} // namespace initdat
