// Checks the host makes before it touches a project, with the one-line
// reasons it prints when they fail.
#pragma once

#include "cli/commands/commandline.h"
#include "workflows/project/projectmodel.h"

#include <QString>

namespace cli {

// True when `projectPath` names a readable project; otherwise prints why not
// and returns false.
[[nodiscard]] bool requireProject(const QString &projectPath);
// True when the project has a data page of that name; otherwise prints that
// it has none and returns false.
[[nodiscard]] bool requirePage(const QString &projectPath, const QString &pageName);

// What a command needs before it runs, as its entry in the command table
// says: the dispatcher checks it once the command line is parsed (help and
// usage errors come first). PROJECT is the first argument, NAME the second.
enum CommandNeed : unsigned {
    NeedsNothing = 0,
    NeedsProject = 1, // a readable project
    NeedsPage = 2,    // a data page of that name in it
};

// True when the line meets `needs`; otherwise prints why not (the reason of
// the first check that fails) and returns false.
[[nodiscard]] bool meetNeeds(const CommandLine &line, unsigned needs);

// Reads the project (PLC type and version, pages with their protection,
// symbols) in one snapshot; false, after printing a one-line reason, when
// it cannot be read. The project has been checked (NeedsProject).
[[nodiscard]] bool readProjectFacts(const QString &projectPath, initdat::ProjectModel *facts);

} // namespace cli
