// initdat import: build or update a project from an exported directory.
#include "cli/cliio.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/exportreader.h"
#include "cli/projectaccess.h"
#include "cli/projectimport.h"
#include "cli/removeoninterrupt.h"

#include <prjproject.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace cli;

namespace {

// A new project is built under a temporary name beside its place and moved
// there only when it is complete, so a failed import leaves no project; an
// import interrupted by a signal removes the half-built one as it ends.
int importIntoNewProject(const QString &projectPath, const ExportedProject &project)
{
    const QString tempPath =
        QStringLiteral("%1.importing-%2")
            .arg(projectPath, QString::number(QCoreApplication::applicationPid()));
    const RemoveOnInterrupt removeOnInterrupt(QStringList{tempPath} + prjSideFiles(tempPath));
    if (!createPrjProject(tempPath, project.plcType, project.plcVersion)) {
        return fail(
            projectMessage(projectPath, storeReason(QStringLiteral("cannot create the project"))));
    }
    QString error;
    if (!importIntoProject(tempPath, project, &error)) {
        QFile::remove(tempPath);
        return fail(QStringLiteral("%1: %2").arg(projectPath, error));
    }
    // QFile::rename never replaces an existing file: a project created
    // meanwhile by someone else stays as it is.
    if (!QFile::rename(tempPath, projectPath)) {
        QFile::remove(tempPath);
        return fail(
            QStringLiteral("%1: cannot create the project (does it exist now?)").arg(projectPath));
    }
    return ExitOk;
}

} // namespace

int runImport(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("import"),
        QStringLiteral("Create PROJECT from the export in DIR, or make an existing PROJECT equal "
                       "to it: PLC type and version, pages (order, names, texts, protection) and "
                       "symbols. Everything is checked first and written in one transaction; on "
                       "any fault the fault is printed as FILE:LINE: MESSAGE, the exit code is 1 "
                       "and the project is left as it was."));
    line.addArgument(QStringLiteral("DIR"),
                     QStringLiteral("Directory written by 'initdat export'."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    const QString directory = line.argument(0);
    const QString projectPath = line.argument(1);

    ExportedProject project;
    ImportFault fault;
    if (!readExportDirectory(directory, &project, &fault))
        return fail(fault.text());
    if (!QFileInfo::exists(projectPath))
        return importIntoNewProject(projectPath, project);
    if (!requireProject(projectPath))
        return ExitFailed;
    QString error;
    if (!importIntoProject(projectPath, project, &error))
        return fail(QStringLiteral("%1: %2").arg(projectPath, error));
    return ExitOk;
}
