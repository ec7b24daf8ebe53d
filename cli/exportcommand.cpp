// initdat export: a project as plain files, or as one text for git.
#include "cli/cliio.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/exportedproject.h"
#include "cli/pagefilename.h"
#include "cli/projectaccess.h"
#include "cli/projectexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

using namespace cli;

namespace {

// The first line of an export's manifest, which marks a directory that an
// export may replace.
bool holdsManifest(const QDir &dir)
{
    QFile file(dir.filePath(manifestFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readLine(64).startsWith("initdat-export ");
}

// The first entry of the pages directory that an export did not write, or
// an empty string. Replacing the export removes the files of removed pages;
// anything else there (a note, an editor's swap file) is not ours to remove.
QString foreignPageEntry(const QDir &pages)
{
    const QFileInfoList entries =
        pages.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || !isPageFileName(entry.fileName()))
            return entry.fileName();
    }
    return QString();
}

// An export goes only into a directory that is empty or holds an earlier
// export (a repository's .git beside it is left alone).
bool checkTarget(const QDir &dir, QString *error)
{
    const QSet<QString> ours = {manifestFileName(), symbolsFileName(), gitAttributesFileName(),
                                pagesDirectoryName()};
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool any = false;
    for (const QString &entry : entries) {
        if (entry == QLatin1String(".git"))
            continue;
        any = true;
        if (!ours.contains(entry)) {
            *error = QStringLiteral("%1 holds '%2', which is no part of an export; "
                                    "export into an empty directory or an earlier export")
                         .arg(dir.path(), entry);
            return false;
        }
    }
    if (any && !holdsManifest(dir)) {
        *error = QStringLiteral("%1 does not hold an earlier export; "
                                "export into an empty directory or an earlier export")
                     .arg(dir.path());
        return false;
    }
    const QString foreign = foreignPageEntry(QDir(dir.filePath(pagesDirectoryName())));
    if (!foreign.isEmpty()) {
        *error = QStringLiteral("%1 holds '%2', which is no part of an export")
                     .arg(dir.filePath(pagesDirectoryName()), foreign);
        return false;
    }
    return true;
}

// Writes a file unless it already holds these bytes; each file is replaced
// whole or not at all.
bool writeIfChanged(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() &&
        existing.readAll() == bytes)
        return true;
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1: cannot write: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool writeExport(const QString &directory, const QList<ExportedFile> &files, QString *error)
{
    QDir dir(directory);
    if (QFileInfo::exists(directory) && !QFileInfo(directory).isDir()) {
        *error = QStringLiteral("%1: not a directory (export writes a directory of files)")
                     .arg(directory);
        return false;
    }
    if (!dir.exists() && !QDir().mkpath(directory)) {
        *error = QStringLiteral("%1: cannot create the directory").arg(directory);
        return false;
    }
    if (!checkTarget(dir, error))
        return false;
    if (!dir.mkpath(pagesDirectoryName())) {
        *error = QStringLiteral("%1: cannot create the directory")
                     .arg(dir.filePath(pagesDirectoryName()));
        return false;
    }
    QSet<QString> written;
    for (const ExportedFile &file : files) {
        if (!writeIfChanged(dir.filePath(file.path), file.bytes, error))
            return false;
        written.insert(file.path);
    }
    // The pages of the earlier export that the project no longer has.
    const QDir pages(dir.filePath(pagesDirectoryName()));
    for (const QString &name : pages.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString relative = pagesDirectoryName() + QLatin1Char('/') + name;
        if (!written.contains(relative) && !QFile::remove(pages.filePath(name))) {
            *error = QStringLiteral("%1: cannot remove the file of a removed page")
                         .arg(pages.filePath(name));
            return false;
        }
    }
    return true;
}

} // namespace

int runExport(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("export"),
        QStringLiteral("Write the project as plain files into DIR (created if missing): the "
                       "manifest initdat-manifest.txt (PLC type and version, page order, page "
                       "files, protection), symbols.csv, .gitattributes and one UTF-8 file per "
                       "page under pages/. DIR must be empty or hold an earlier export, which "
                       "is replaced whole. A page password is kept as the 4 encoded bytes a "
                       "block keeps, never in clear text. With --stdout the same content is "
                       "printed as one text instead (for git's textconv)."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("DIR"), QStringLiteral("Directory to write."), true);
    const QCommandLineOption stdoutOption(QStringLiteral("stdout"),
                                          QStringLiteral("Print the export as one text."));
    line.addOption(stdoutOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    const QString projectPath = line.argument(0);
    const QString directory = line.argument(1);
    const bool toStdout = line.isSet(stdoutOption);
    if (toStdout == !directory.isEmpty()) {
        return usageError(QStringLiteral("export"),
                          toStdout ? QStringLiteral("give either DIR or --stdout, not both")
                                   : QStringLiteral("missing DIR (or --stdout)"));
    }
    if (!requireProject(projectPath))
        return ExitFailed;

    ExportedProject project;
    QString error;
    if (!readProjectForExport(projectPath, &project, &error))
        return fail(QStringLiteral("%1: %2").arg(projectPath, error));
    // Symbols of older projects that the symbol table now refuses are
    // exported as they are, but an import of the export refuses them.
    for (const PrjSymbolEntry &symbol : project.symbols) {
        if (isPrjAddressFormName(symbol.name)) {
            warn(QStringLiteral("symbol '%1' has the form of a V address; an import of this "
                                "export refuses it (rename or remove the symbol)")
                     .arg(symbol.name));
        }
    }
    const QList<ExportedFile> files = exportedFiles(project);
    if (toStdout) {
        writeOut(exportedText(files));
        return ExitOk;
    }
    if (!writeExport(directory, files, &error))
        return fail(error);
    return ExitOk;
}
