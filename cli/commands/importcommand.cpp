// initdat import: build or update a project from an exported directory.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "cli/platform/removeoninterrupt.h"
#include "workflows/exchange/exportreader.h"
#include "workflows/exchange/projectimport.h"
#include "workflows/io/samefile.h"
#include "workflows/project/projectmodel.h"
#include "workflows/project/storereason.h"

#include <prjproject.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace initdat;

using namespace cli;

namespace {

// A new project is built under a temporary name beside its place and moved
// there only when it is complete, so a failed import leaves no project; an
// import interrupted by a signal removes the half-built one as it ends.
int importIntoNewProject(const QString &projectPath, const ProjectModel &project)
{
    const QString tempPath =
        QStringLiteral("%1.importing-%2")
            .arg(projectPath, QString::number(QCoreApplication::applicationPid()));
    const RemoveOnInterrupt removeOnInterrupt(QStringList{tempPath} + prjSideFiles(tempPath));
    if (!createPrjProject(tempPath, project.plcType, project.plcVersion)) {
        return fail(
            projectMessage(projectPath, storeReason(QStringLiteral("cannot create the project"))));
    }
    // Nobody opens the file before it is moved into place: its journal can
    // stay in memory, which spares the journal file's syncs.
    ProjectFault fault;
    if (!applyProjectModel(tempPath, project, &fault, PrjStoreTransaction::Journal::InMemory)) {
        QFile::remove(tempPath);
        return fail(QStringLiteral("%1: %2").arg(projectPath, fault.text()));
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
    QStringList bomFiles;
    QStringList readFiles;
    if (!readExportDirectory(directory, &project, &fault, &bomFiles, &readFiles,
                             ExportSymbols::Bytes))
        return fail(fault.text());
    // The project is written; a file of the export is only read.
    for (const QString &file : readFiles) {
        if (isSameFile(file, projectPath))
            return fail(QStringLiteral("%1: is the file %2 of the export; import does not write "
                                       "over a file it reads")
                            .arg(projectPath, file));
    }
    const ProjectModel model = projectModelFromExport(project);
    int result = ExitOk;
    if (!QFileInfo::exists(projectPath)) {
        result = importIntoNewProject(projectPath, model);
    } else {
        if (!requireProject(projectPath))
            return ExitFailed;
        ProjectFault storeFault;
        if (!applyProjectModel(projectPath, model, &storeFault))
            return fail(QStringLiteral("%1: %2").arg(projectPath, storeFault.text()));
    }
    // Said once the text without it is stored: an import that failed
    // dropped nothing.
    if (result == ExitOk) {
        for (const QString &file : bomFiles)
            warn(QStringLiteral("%1: the leading byte order mark is dropped (it marks the "
                                "encoding and is no part of the page text)")
                     .arg(file));
    }
    return result;
}
