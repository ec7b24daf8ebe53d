// The version control recipes of the README, in a real git repository: the
// textconv drivers that show a project as its exported text and a block as
// its dump.
#include "testproject.h"

#include <prjproject.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A repository in a temporary directory, with git isolated from the
// configuration of the machine and the user.
class GitRepository
{
public:
    GitRepository()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        // Pointing HOME at the temporary directory keeps git from reading the user's own
        // configuration, and GIT_CONFIG_NOSYSTEM skips the system-wide file, so only the settings
        // this test writes apply.
        m_env.insert(QStringLiteral("HOME"), m_dir.path());
        m_env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        // A fixed author and committer let commits succeed on a machine where user.name and
        // user.email are not configured.
        m_env.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Test"));
        m_env.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("test@example.org"));
        m_env.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Test"));
        m_env.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("test@example.org"));
        // m_dir is declared before m_env and is already created when this runs, so init works in
        // the temporary directory; any failure leaves m_valid false for isValid to report.
        m_valid = run({"init", "-q"}).exitCode == 0;
    }

    bool isValid() const { return m_valid; }
    void setEnv(const QString &name, const QString &value) { m_env.insert(name, value); }
    // With no argument this returns the repository root; otherwise it joins the relative path with
    // '/', for example "plant.idp" becomes "<root>/plant.idp".
    QString path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }

    // Each call starts a fresh git process with the isolated environment and the repository root
    // as its working directory, so values added through setEnv apply to every later call.
    CliResult run(const QStringList &args) const
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.setProcessEnvironment(m_env);
        process.start(QStringLiteral("git"), args);
        CliResult result;
        // After the 60 second timeout the result is returned default-constructed, without reading
        // any output.
        if (!process.waitForFinished(60000))
            return result;
        // A crash or kill reports -1, so it can never pass for a clean exit code of 0.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

private:
    // QTemporaryDir deletes the directory and the repository in it when the object is destroyed.
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    bool m_valid = false;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A fatal assertion here returns only from this helper, so the calling test keeps running
    // after a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Lines of a diff that start with `sign` and contain `text`.
bool hasDiffLine(const QByteArray &diff, char sign, const QByteArray &text)
{
    for (const QByteArray &line : diff.split('\n')) {
        // The extra check skips git's "---" and "+++" file headers: "--- a/plant.idp" is skipped,
        // while "-VB0 1" is examined. A content line beginning with three signs is skipped as
        // well.
        if (line.startsWith(sign) && !line.startsWith(QByteArray(3, sign)) && line.contains(text))
            return true;
    }
    return false;
}

TEST(CliGit, TextconvShowsProjectAsTextAndBlockAsDump)
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_SKIP() << "git is not installed";
    GitRepository repo;
    ASSERT_TRUE(repo.isValid());
    // This is the command git runs as each textconv driver; git adds the path of the file to
    // convert after the given arguments.
    const QString initdat = QStringLiteral(INITDAT_CLI_PATH);
    // The recipe as the README gives it.
    writeFile(repo.path(QStringLiteral(".gitattributes")),
              "*.idp diff=initdat-project\n*.blk diff=initdat-block\n");
    ASSERT_EQ(repo.run({"config", "diff.initdat-project.textconv", initdat + " export --stdout"})
                  .exitCode,
              0);
    ASSERT_EQ(
        repo.run({"config", "diff.initdat-block.textconv", initdat + " dump --textconv"}).exitCode,
        0);

    const QString project = repo.path(QStringLiteral("plant.idp"));
    ASSERT_TRUE(createPrjProject(project, QStringLiteral("GENERIC"), QStringLiteral("100")));
    ASSERT_EQ(runCli({"page", "add", project, "DATA1"}, "VB0 1\nVW2 16#1234\n").exitCode, 0);
    ASSERT_EQ(runCli({"compile", project}).exitCode, 0);
    // Compiling plant.idp writes plant.blk next to it, so both the project and its block are
    // committed together with the attributes.
    ASSERT_EQ(repo.run({"add", ".gitattributes", "plant.idp", "plant.blk"}).exitCode, 0);
    const CliResult committed = repo.run({"commit", "-q", "-m", "first"});
    ASSERT_EQ(committed.exitCode, 0) << committed.err.constData();

    // Only VB0 changes, from 1 to 7, while VW2 keeps 16#1234. The checks below therefore expect
    // exactly one changed value in each diff.
    ASSERT_EQ(runCli({"page", "set", project, "DATA1"}, "VB0 7\nVW2 16#1234\n").exitCode, 0);
    ASSERT_EQ(runCli({"compile", project}).exitCode, 0);

    const CliResult projectDiff = repo.run({"diff", "--", "plant.idp"});
    ASSERT_EQ(projectDiff.exitCode, 0) << projectDiff.err.constData();
    EXPECT_TRUE(hasDiffLine(projectDiff.out, '-', "VB0 1")) << projectDiff.out.constData();
    EXPECT_TRUE(hasDiffLine(projectDiff.out, '+', "VB0 7")) << projectDiff.out.constData();
    // VW2 is unchanged, so no added line may mention it; a line-for-line diff of the converted
    // text keeps it as context.
    EXPECT_FALSE(hasDiffLine(projectDiff.out, '+', "VW2")) << projectDiff.out.constData();
    // Git prints "Binary files" when no textconv driver is applied, so its absence shows the
    // attributes took effect.
    EXPECT_FALSE(projectDiff.out.contains("Binary files")) << projectDiff.out.constData();

    const CliResult blockDiff = repo.run({"diff", "--", "plant.blk"});
    ASSERT_EQ(blockDiff.exitCode, 0) << blockDiff.err.constData();
    // The value line of VB0 as the dump lists it.
    EXPECT_TRUE(hasDiffLine(blockDiff.out, '-', "DATA1       1")) << blockDiff.out.constData();
    EXPECT_TRUE(hasDiffLine(blockDiff.out, '+', "DATA1       7")) << blockDiff.out.constData();
    EXPECT_FALSE(hasDiffLine(blockDiff.out, '+', "16#1234")) << blockDiff.out.constData();
    EXPECT_FALSE(blockDiff.out.contains("Binary files")) << blockDiff.out.constData();
    // Neither git's temporary path nor the new time stamp shows as a change.
    EXPECT_FALSE(hasDiffLine(blockDiff.out, '+', "block ")) << blockDiff.out.constData();
    EXPECT_FALSE(hasDiffLine(blockDiff.out, '+', "time stamp")) << blockDiff.out.constData();

    // A block that differs only in its time stamp shows no change at all.
    ASSERT_EQ(repo.run({"commit", "-q", "-a", "-m", "second"}).exitCode, 0);
    QByteArray block = readFile(repo.path(QStringLiteral("plant.blk")));
    ASSERT_GT(block.size(), 20);
    // XOR with 0x5A changes every byte from 12 to 19 (0x00 becomes 0x5A), so these are the time
    // stamp bytes of the comment above. The rest of the block is left as it was.
    for (int i = 12; i < 20; ++i)
        block[i] = char(block.at(i) ^ 0x5A);
    writeFile(repo.path(QStringLiteral("plant.blk")), block);
    const CliResult stampDiff = repo.run({"diff", "--", "plant.blk"});
    ASSERT_EQ(stampDiff.exitCode, 0) << stampDiff.err.constData();
    // No hunk header means the dump of the changed block reads the same as the committed one.
    EXPECT_FALSE(stampDiff.out.contains("@@")) << stampDiff.out.constData();
    // Without textconv the raw bytes do differ, so --quiet exits non-zero. This shows that the
    // empty diff above comes from the driver and not from an untouched file.
    EXPECT_TRUE(repo.run({"diff", "--quiet", "--no-textconv", "--", "plant.blk"}).exitCode != 0);
}

void installPreCommitHook(GitRepository &repo)
{
    // Set through setEnv, INITDAT reaches the hook because git passes its own environment on to
    // the hooks it runs.
    repo.setEnv(QStringLiteral("INITDAT"), QStringLiteral(INITDAT_CLI_PATH));
    const QString hook = repo.path(QStringLiteral(".git/hooks/pre-commit"));
    // QFile::copy does not overwrite an existing file, so any hook already at this path is removed
    // first.
    QFile::remove(hook);
    ASSERT_TRUE(QFile::copy(QStringLiteral(INITDAT_SOURCE_DIR "/examples/git/pre-commit"), hook));
    // Git runs a hook only if it is executable.
    ASSERT_TRUE(QFile::setPermissions(hook, QFile::permissions(hook) | QFile::ExeOwner));
}

// The pre-commit hook of the README checks the staged export and refuses a
// commit whose pages do not compile together.
TEST(CliGit, PreCommitHookChecksTheStagedExport)
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_SKIP() << "git is not installed";
    GitRepository repo;
    ASSERT_TRUE(repo.isValid());
    installPreCommitHook(repo);

    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1\n")));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA 2"), QStringLiteral("Speed 2\n")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VB4")));
    ASSERT_EQ(runCli({"export", project.path(), repo.path(QStringLiteral("plant"))}).exitCode, 0);
    ASSERT_EQ(repo.run({"add", "plant"}).exitCode, 0);
    const CliResult first = repo.run({"commit", "-q", "-m", "pages"});
    ASSERT_EQ(first.exitCode, 0) << first.out.constData() << first.err.constData();

    // The second page now also assigns VB0: an overlap across pages.
    const QString manifest =
        QString::fromUtf8(readFile(repo.path(QStringLiteral("plant/initdat-manifest.txt"))));
    // The exported file name of a page need not match the page name, so it is looked up in the
    // manifest line for "DATA 2".
    const QString file = QRegularExpression(QStringLiteral("page \"DATA 2\" file \"([^\"]+)\""))
                             .match(manifest)
                             .captured(1);
    ASSERT_FALSE(file.isEmpty()) << manifest.toStdString();
    const QString page = repo.path(QStringLiteral("plant/") + file);
    writeFile(page, "Speed 2\nVB0 5\n");
    ASSERT_EQ(repo.run({"add", "plant"}).exitCode, 0);
    const CliResult refused = repo.run({"commit", "-q", "-m", "overlap"});
    EXPECT_NE(refused.exitCode, 0);
    const QByteArray report = refused.out + refused.err;
    EXPECT_TRUE(report.contains("DATA 2:2:5: error: ERROR 2770:The address specified has already "
                                "been assigned a value."))
        << report.constData();
    EXPECT_TRUE(report.contains("the staged export in 'plant' does not compile"))
        << report.constData();

    // The hook checks what is staged: a fix in the working tree alone does
    // not let the commit through, the staged fix does.
    writeFile(page, "Speed 2\nVB1 5\n");
    // The index still holds the overlapping version, so the commit must fail even though the
    // working tree compiles.
    EXPECT_NE(repo.run({"commit", "-q", "-m", "unstaged fix"}).exitCode, 0);
    ASSERT_EQ(repo.run({"add", "plant"}).exitCode, 0);
    const CliResult fixed = repo.run({"commit", "-q", "-m", "fix"});
    EXPECT_EQ(fixed.exitCode, 0) << fixed.out.constData() << fixed.err.constData();
}

// The hook accepts what "initdat import" accepts and refuses what it
// refuses, whatever the export directory is called.
TEST(CliGit, PreCommitHookAgreesWithImport)
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_SKIP() << "git is not installed";
    struct Case {
        const char *name;
        const char *exportDir;
        // A null file means the case edits the manifest instead of a file.
        const char *file;     // written into the export, relative to it
        const char *contents; // appended to the file
        bool commits;
        const char *report; // in the hook's output when refused
    };
    // Each case lists its expected outcome once. The loop checks that outcome against both import
    // and the hook, so the two cannot silently drift apart.
    const Case cases[] = {
        {"page file the manifest does not list", "plant", "pages/extra.txt", "VB9 1\n", false,
         "pages/extra.txt"},
        {"export directory with a blank", "my plant", "symbols.csv", "", true, ""},
        {"blank after the PLC type", "plant", nullptr, nullptr, true, ""},
        {"unlisted empty file in a directory with a blank", "my plant", "pages/extra.txt", "",
         false, "pages/extra.txt"},
    };
    // Every case gets a fresh repository and hook, so a commit made by one case cannot affect the
    // next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GitRepository repo;
        ASSERT_TRUE(repo.isValid());
        installPreCommitHook(repo);
        const QString dir = QString::fromUtf8(c.exportDir);
        // The hook learns which directory to check from INITDAT_EXPORT_DIR, which matters for
        // names with a blank such as "my plant".
        repo.setEnv(QStringLiteral("INITDAT_EXPORT_DIR"), dir);
        TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
        ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1\n")));
        ASSERT_TRUE(project.addPage(QStringLiteral("DATA 2"), QStringLiteral("VB1 2\n")));
        ASSERT_EQ(runCli({"export", project.path(), repo.path(dir)}).exitCode, 0);
        const QString manifest = repo.path(dir + QStringLiteral("/initdat-manifest.txt"));
        if (c.file) {
            const QString path = repo.path(dir + QLatin1Char('/') + QString::fromUtf8(c.file));
            writeFile(path, readFile(path) + c.contents);
        } else {
            QByteArray text = readFile(manifest);
            ASSERT_TRUE(text.contains("plc-type \"GENERIC\"\n"));
            // This appends a single blank before the newline of the plc-type line; the case
            // expects both import and the hook to accept it.
            text.replace("plc-type \"GENERIC\"\n", "plc-type \"GENERIC\" \n");
            writeFile(manifest, text);
        }
        // What import says of the export is what the hook must say.
        QTemporaryDir imported;
        const CliResult import =
            runCli({"import", repo.path(dir), imported.path() + QStringLiteral("/p.idp")});
        // The case table must match what import does, before the hook is asked anything.
        EXPECT_EQ(import.exitCode == 0, c.commits) << import.err.constData();

        // The "--" makes git take the directory as a path even if its name looks like an option.
        ASSERT_EQ(repo.run({"add", "--", dir}).exitCode, 0);
        const CliResult commit = repo.run({"commit", "-q", "-m", "export"});
        const QByteArray report = commit.out + commit.err;
        if (c.commits) {
            EXPECT_EQ(commit.exitCode, 0) << report.constData();
            continue;
        }
        EXPECT_NE(commit.exitCode, 0) << report.constData();
        EXPECT_TRUE(report.contains(c.report)) << report.constData();
        EXPECT_TRUE(report.contains(QByteArray("the staged export in '") + c.exportDir +
                                    "' does not import"))
            << report.constData();
        // HEAD exists only after a first commit, so a failing rev-parse shows the refused commit
        // left no commit behind.
        EXPECT_NE(repo.run({"rev-parse", "--verify", "-q", "HEAD"}).exitCode, 0);
    }
}

} // namespace
