// initdat export into a directory: it writes and removes only inside the
// directory, follows no symbolic link, keeps a repository's .git in place,
// and replaces an earlier export all at once, also against a second export
// running at the same time and when it is stopped midway.
#include "testproject.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Tree = QMap<QString, QByteArray>; // relative path -> bytes

Tree readTree(const QString &root)
{
    Tree tree;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return tree;
}

// Names, kinds and bytes of everything under `root`, links not followed.
QByteArray treeHash(const QString &root)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList lines;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QByteArray content = info.isSymLink()
                                       ? info.symLinkTarget().toUtf8()
                                       : (info.isFile() ? readFile(path) : QByteArray("dir"));
        lines.append(QDir(root).relativeFilePath(path) + QLatin1Char(' ') +
                     QString::fromLatin1(
                         QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    }
    lines.sort();
    hash.addData(lines.join(QLatin1Char('\n')).toUtf8());
    return hash.result().toHex();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A project of `pages` pages of `lines` lines each, named with `tag`, so
// that two such projects give two exports that differ in every file.
void fillProject(TempProject &project, const QString &tag, int pages, int lines)
{
    QString text;
    for (int j = 0; j < lines; ++j)
        text += QStringLiteral("VB%1 %2 // %3\n").arg(j).arg(j % 200).arg(tag);
    for (int i = 0; i < pages; ++i)
        ASSERT_TRUE(project.addPage(QStringLiteral("%1_%2").arg(tag).arg(i), text));
    ASSERT_TRUE(project.setSymbol(tag, QStringLiteral("VB1")));
}

// The only entries an export leaves beside its directory: none.
void expectNothingBeside(const QString &dir)
{
    const QString name = QFileInfo(dir).fileName();
    for (const QString &entry : entriesOf(QFileInfo(dir).path()))
        EXPECT_FALSE(entry.startsWith(QLatin1Char('.') + name)) << entry.toStdString();
}

// A symbolic link anywhere in the export directory (the pages directory, a
// file, the directory itself) is refused by export and import alike, and
// the export writes and removes nothing through it.
TEST(CliExportDirectory, LinksAreRefusedAndNothingOutsideChanges)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB1 1")));
    const QString dir = project.dir() + QStringLiteral("/x");
    const QString outside = project.dir() + QStringLiteral("/outside");
    const struct {
        const char *what;
        std::function<void()> setUp;
        bool importRefuses; // false: import never sees the link
    } cases[] = {
        {"pages a link to a directory holding the files the manifest lists",
         [&] {
             ASSERT_TRUE(QDir().rename(dir + QStringLiteral("/pages"), outside));
             ASSERT_TRUE(QFile::link(outside, dir + QStringLiteral("/pages")));
             writeFile(outside + QStringLiteral("/keep.txt"), "mine");
         },
         true},
        {"a page file a link to a file outside",
         [&] {
             const QString page =
                 QDir(dir + QStringLiteral("/pages")).entryList(QDir::Files).first();
             ASSERT_TRUE(QDir().mkpath(outside));
             ASSERT_TRUE(QFile::rename(dir + QStringLiteral("/pages/") + page,
                                       outside + QLatin1Char('/') + page));
             ASSERT_TRUE(QFile::link(outside + QLatin1Char('/') + page,
                                     dir + QStringLiteral("/pages/") + page));
         },
         true},
        {"the manifest a link to a file outside",
         [&] {
             ASSERT_TRUE(QDir().mkpath(outside));
             const QString manifest = dir + QStringLiteral("/initdat-manifest.txt");
             ASSERT_TRUE(QFile::rename(manifest, outside + QStringLiteral("/m.txt")));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/m.txt"), manifest));
         },
         true},
        {"the directory a link to an earlier export",
         [&] {
             ASSERT_TRUE(QDir().rename(dir, outside));
             ASSERT_TRUE(QFile::link(outside, dir));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outside).removeRecursively();
        QFile::remove(dir);
        QDir(dir).removeRecursively();
        ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
        c.setUp();
        // The project changed since: an export would now remove B's file.
        ASSERT_EQ(runCli({"page", "rm", project.path(), "B"}).exitCode, 0);
        const QByteArray outsideBefore = treeHash(outside);
        const QByteArray dirBefore = treeHash(dir);

        const CliResult exported = runCli({"export", project.path(), dir});
        EXPECT_EQ(exported.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(exported));
        EXPECT_TRUE(exported.err.contains("symbolic link")) << exported.err.constData();
        EXPECT_EQ(treeHash(outside), outsideBefore);
        EXPECT_EQ(treeHash(dir), dirBefore);
        expectNothingBeside(dir);
        if (c.importRefuses) {
            const CliResult imported =
                runCli({"import", dir, project.dir() + QStringLiteral("/copy.idp")});
            EXPECT_EQ(imported.exitCode, 1);
            EXPECT_TRUE(isOneErrorLine(imported));
            EXPECT_TRUE(imported.err.contains("symbolic link")) << imported.err.constData();
        }
        ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB1 1")));
    }
}

// A repository's .git stays where it is, untouched; files that did not
// change are the same files as before (their time stamps stay); the
// directory keeps its permissions; nothing is left beside it.
TEST(CliExportDirectory, ReplacesTheExportAndKeepsGitInPlace)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB1 1")));
    const QString dir = project.dir() + QStringLiteral("/repo");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/.git/objects")));
    writeFile(dir + QStringLiteral("/.git/HEAD"), "ref: refs/heads/main\n");
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0750), 0);
    const QByteArray gitBefore = treeHash(dir + QStringLiteral("/.git"));
    ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    const Tree first = readTree(dir);
    struct stat unchangedBefore {
    };
    ASSERT_EQ(::stat(QFile::encodeName(dir + QStringLiteral("/symbols.csv")).constData(),
                     &unchangedBefore),
              0);

    ASSERT_EQ(runCli({"page", "set", project.path(), "A"}, "VB0 2").exitCode, 0);
    const CliResult again = runCli({"export", project.path(), dir});
    ASSERT_EQ(again.exitCode, 0) << again.err.constData();
    const Tree second = readTree(dir);
    EXPECT_EQ(treeHash(dir + QStringLiteral("/.git")), gitBefore);
    EXPECT_EQ(second.keys(), first.keys());
    EXPECT_NE(second, first);
    struct stat unchangedAfter {
    };
    ASSERT_EQ(::stat(QFile::encodeName(dir + QStringLiteral("/symbols.csv")).constData(),
                     &unchangedAfter),
              0);
    EXPECT_EQ(unchangedAfter.st_ino, unchangedBefore.st_ino);
    EXPECT_FALSE(QFileInfo(dir).permissions().testFlag(QFile::ReadOther));
    EXPECT_TRUE(QFileInfo(dir).permissions().testFlag(QFile::ExeGroup));
    expectNothingBeside(dir);
}

// What an export killed between moving .git into its new directory and the
// exchange leaves: the old export in place without .git, and beside it the
// half-built directory holding .git. The next export moves .git back and
// removes the rest, but nothing there that no export wrote.
TEST(CliExportDirectory, NextExportRecoversWhatAKilledOneLeft)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    const QString dir = project.dir() + QStringLiteral("/x");
    ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    const QString stale = project.dir() + QStringLiteral("/.x.initdat-export-k1ll3d");
    ASSERT_TRUE(QDir().mkpath(stale + QStringLiteral("/.git")));
    writeFile(stale + QStringLiteral("/.git/HEAD"), "ref: refs/heads/main\n");
    writeFile(stale + QStringLiteral("/initdat-manifest.txt"), "initdat-export 1\n");
    const QString other = project.dir() + QStringLiteral("/.x.initdat-export-mine12");
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile(other + QStringLiteral("/notes.txt"), "not an export's");

    const CliResult result = runCli({"export", project.path(), dir});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(readFile(dir + QStringLiteral("/.git/HEAD")), QByteArray("ref: refs/heads/main\n"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(readFile(other + QStringLiteral("/notes.txt")), QByteArray("not an export's"));
}

struct ExportRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray err;
};

QProcess *startExport(const QString &projectPath, const QString &dir)
{
    auto *process = new QProcess;
    process->start(QStringLiteral(INITDAT_CLI_PATH), {"export", projectPath, dir});
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

ExportRun finish(QProcess *process)
{
    ExportRun run;
    EXPECT_TRUE(process->waitForFinished(120000));
    run.crashed = process->exitStatus() == QProcess::CrashExit;
    run.exitCode = process->exitCode();
    run.err = process->readAllStandardError();
    delete process;
    return run;
}

// Two exports of different projects into one directory at once: each
// succeeds or fails with one line naming the other export, and the
// directory holds one complete export that imports.
TEST(CliExportDirectory, ConcurrentExportsLeaveOneCompleteExport)
{
    TempProject a(QStringLiteral("GENERIC"), QStringLiteral("65536"));
    TempProject b(QStringLiteral("GENERIC"), QStringLiteral("65536"));
    fillProject(a, QStringLiteral("A"), 60, 100);
    fillProject(b, QStringLiteral("B"), 80, 100);
    const QString dir = a.dir() + QStringLiteral("/x");
    ASSERT_EQ(runCli({"export", a.path(), dir}).exitCode, 0);
    const Tree treeA = readTree(dir);
    ASSERT_EQ(runCli({"export", b.path(), dir}).exitCode, 0);
    const Tree treeB = readTree(dir);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(runCli({"export", a.path(), dir}).exitCode, 0);
    const qint64 fullRun = timer.elapsed();
    // The second export starts at moments spread over the first one's run,
    // so that each phase of the one meets each phase of the other.
    const int rounds = 16;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QProcess *first = startExport(round % 2 ? a.path() : b.path(), dir);
        ::usleep(useconds_t(fullRun * 1000 * round / rounds));
        QProcess *second = startExport(round % 2 ? b.path() : a.path(), dir);
        for (const ExportRun &run : {finish(first), finish(second)}) {
            EXPECT_FALSE(run.crashed);
            if (run.exitCode == 0) {
                EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
                continue;
            }
            ++refused;
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
            EXPECT_TRUE(run.err.contains("another export into this directory is running"))
                << run.err.constData();
        }
        const Tree now = readTree(dir);
        EXPECT_TRUE(now == treeA || now == treeB);
        expectNothingBeside(dir);
    }
    const CliResult imported = runCli({"import", dir, a.dir() + QStringLiteral("/copy.idp")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.constData();
    // Not a figure to reach: it tells whether the rounds overlapped at all.
    std::cout << refused << " of " << 2 * rounds << " exports met another one running\n";
}

// The export's own files: everything but the repository's .git.
Tree exportFiles(const QString &dir)
{
    Tree tree = readTree(dir);
    tree.remove(QStringLiteral(".git/HEAD"));
    return tree;
}

// An export stopped at any moment (kill -9, or SIGTERM) leaves the
// directory holding the old export or the new one, never a mix. SIGTERM
// also leaves nothing beside it. A killed export may leave its half-built
// directory beside, and .git in it if it was killed between moving .git
// over and the exchange (two system calls): the next export clears the one
// and moves the other back.
TEST(CliExportDirectory, StoppedExportLeavesOldOrNew)
{
    TempProject oldProject(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(oldProject.addPage(QStringLiteral("Old"), QStringLiteral("VB0 1")));
    TempProject newProject(QStringLiteral("GENERIC"), QStringLiteral("65536"));
    fillProject(newProject, QStringLiteral("N"), 128, 200);
    const QString dir = oldProject.dir() + QStringLiteral("/x");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/.git")));
    writeFile(dir + QStringLiteral("/.git/HEAD"), "ref: refs/heads/main\n");
    ASSERT_EQ(runCli({"export", newProject.path(), dir}).exitCode, 0);
    const Tree treeNew = exportFiles(dir);
    ASSERT_EQ(runCli({"export", oldProject.path(), dir}).exitCode, 0);
    const Tree treeOld = exportFiles(dir);

    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(runCli({"export", newProject.path(), dir}).exitCode, 0);
    const qint64 fullRun = std::max<qint64>(timer.elapsed(), 10);
    ASSERT_EQ(runCli({"export", oldProject.path(), dir}).exitCode, 0);

    int stoppedMidway = 0;
    std::signal(SIGTERM, SIG_DFL);
    for (const int signalNumber : {SIGKILL, SIGTERM}) {
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(
                QStringLiteral("signal %1, step %2").arg(signalNumber).arg(step).toStdString());
            QProcess *process = startExport(newProject.path(), dir);
            ::usleep(useconds_t(fullRun * 1000 * step / 12));
            ::kill(pid_t(process->processId()), signalNumber);
            const ExportRun run = finish(process);
            stoppedMidway += run.crashed ? 1 : 0;
            const Tree now = exportFiles(dir);
            EXPECT_TRUE(now == treeOld || now == treeNew) << now.size() << " files";
            if (signalNumber == SIGTERM)
                expectNothingBeside(dir);
            // Back to the old export; this also clears what a killed one left.
            const CliResult back = runCli({"export", oldProject.path(), dir});
            ASSERT_EQ(back.exitCode, 0) << back.err.constData();
            ASSERT_EQ(exportFiles(dir), treeOld);
            EXPECT_EQ(readFile(dir + QStringLiteral("/.git/HEAD")),
                      QByteArray("ref: refs/heads/main\n"));
            expectNothingBeside(dir);
        }
    }
    EXPECT_GT(stoppedMidway, 0);
    const CliResult last = runCli({"export", newProject.path(), dir});
    ASSERT_EQ(last.exitCode, 0) << last.err.constData();
    EXPECT_EQ(exportFiles(dir), treeNew);
    EXPECT_EQ(readFile(dir + QStringLiteral("/.git/HEAD")), QByteArray("ref: refs/heads/main\n"));
    expectNothingBeside(dir);
}

} // namespace
