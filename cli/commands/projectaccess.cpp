/*
 * Wraps the project checks of the initdat workflows as command-line helpers that print the reason
 * on failure and return false. meetNeeds applies them from a command's needs once its line is
 * parsed: a page need first runs the project check, so NAME (argument 1) is looked up only in a
 * project that passed. readProjectFacts reads the project model in one call, for commands that
 * already passed the project check.
 */
#include "cli/commands/projectaccess.h"

#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"
#include "workflows/project/storereason.h"

namespace cli {

bool requireProject(const QString &projectPath)
{
    QString reason;
    if (initdat::checkProject(projectPath, &reason))
        return true;
    fail(reason);
    return false;
}

bool requirePage(const QString &projectPath, const QString &pageName)
{
    QString reason;
    if (initdat::checkPage(projectPath, pageName, &reason))
        return true;
    fail(reason);
    return false;
}

bool meetNeeds(const CommandLine &line, unsigned needs)
{
    const QString projectPath = line.argument(0);
    // Either flag triggers the project check, so needs = NeedsPage alone (2) still runs both
    // checks, the project first.
    if ((needs & (NeedsProject | NeedsPage)) != 0 && !requireProject(projectPath))
        return false;
    if ((needs & NeedsPage) != 0 && !requirePage(projectPath, line.argument(1)))
        return false;
    return true;
}

bool readProjectFacts(const QString &projectPath, initdat::ProjectModel *facts)
{
    initdat::ProjectFault fault;
    if (!initdat::readProjectModel(projectPath, facts, &fault)) {
        // The fault text is passed through projectMessage, which is also given the project path.
        fail(initdat::projectMessage(projectPath, fault.text()));
        return false;
    }
    return true;
}

} // namespace cli
