// initdat export and initdat import: the plain-file form of a project, its
// round trip, its file names and the faults an import refuses.
#include "compiler/initdatblkcompiler.h"

#include "generatedproject.h"
#include "testproject.h"

#include <prjconvert.h>
#include <prjproject.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Tree = QMap<QString, QByteArray>; // relative path -> bytes

// Reads every file under root, hidden ones included and subdirectories walked, into a map from the
// path relative to root to its bytes. Directories leave no entry of their own, so an empty
// directory is invisible here. QMap keeps its keys sorted, so two trees compare equal exactly when
// they hold the same paths with the same contents, whatever order the iterator met them in.
Tree readTree(const QString &root)
{
    Tree tree;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // relativeFilePath turns "<root>/pages/x.txt" into "pages/x.txt", the form the manifest
        // uses for page files.
        tree.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return tree;
}

// Writes bytes over path, creating or truncating it. ASSERT_TRUE in a void helper only leaves this
// helper on failure, so the calling test goes on; the failure is still recorded, with the path
// printed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file whose name is given as bytes, which need not be UTF-8.
void writeRawName(const QString &dir, const QByteArray &name, const QByteArray &bytes)
{
    // The path is built as bytes: QFile::encodeName gives the directory in the local 8-bit
    // encoding and the name is appended untouched, so a byte such as 0xff reaches the file system
    // as it is, which a QString name could not carry.
    const QByteArray path = QFile::encodeName(dir) + '/' + name;
    // POSIX open and write are used because QFile takes its name as a QString; mode 0644 makes a
    // plain readable file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

// Compiles the project at projectPath into *block and returns only whether that succeeded; the
// error and reserved counts the compiler fills in are dropped. Tests compare two such blocks to
// check that an import rebuilt the same project.
bool compileBlock(const QString &projectPath, QByteArray *block)
{
    int errors = 0;
    int reserved = 0;
    return InitDatBlkCompiler::compilePrjInitDatBlock(projectPath, *block, nullptr, errors,
                                                      reserved);
}

// Everything an export shows of a project: the fingerprint for "unchanged".
QByteArray exportText(const QString &projectPath)
{
    // With --stdout the export writes each file behind a "### name (N bytes)" header, as
    // StdoutHoldsEveryFileOfTheExport spells out, so equal text here means equal export files. A
    // failing export is recorded but its output is still returned.
    const CliResult result = runCli({"export", projectPath, "--stdout"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    return result.out;
}

// Returns the path that the manifest's `page "<name>" file "<path>"` line gives for a page, or an
// empty string when no such line exists, which later comparisons then show as a mismatch.
QString fileOfPage(const Tree &tree, const QString &name)
{
    const QString manifest = QString::fromUtf8(tree.value(QStringLiteral("initdat-manifest.txt")));
    // The manifest writes a backslash and a quote in a name with a backslash.
    QString quoted = name;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just put in front of each quote. Example: the name `"quoted" \x41` becomes
    // `\"quoted\" \\x41`.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // The quoted name is regex-escaped so characters such as *, ?, | or . in page names match
    // literally; MultilineOption lets ^ match at the start of every manifest line, and [^"]+ ends
    // the capture at the closing quote of the path.
    const QRegularExpression line(
        QStringLiteral("^page \"%1\" file \"([^\"]+)\"").arg(QRegularExpression::escape(quoted)),
        QRegularExpression::MultilineOption);
    return line.match(manifest).captured(1);
}

// Round trip over 20 generated projects: two exports of one project must be byte-identical,
// importing the first and exporting the copy must give those bytes again, the page names must come
// back in order, and the block compiled from the copy must equal the original's once both pass
// through withoutStamp.
TEST(CliExport, RoundTripOverGeneratedProjects)
{
    int pagesSeen = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // A fixed seed makes each run generate the same projects, and SCOPED_TRACE puts the seed
        // into every failure so a case can be rerun alone.
        Rng rng(seed);
        bool usesSymbol = false;
        const GeneratedProject g = generate(rng, &usesSymbol);
        TempProject project;
        ASSERT_TRUE(fillProject(project, g));
        // Counted over all seeds; the check at the end makes sure the generator produced enough
        // pages for the round trip to have met real content.
        pagesSeen += g.names.size();

        const QString first = project.dir() + QStringLiteral("/first");
        const QString again = project.dir() + QStringLiteral("/again");
        const QString copy = project.dir() + QStringLiteral("/copy.idp");
        const QString second = project.dir() + QStringLiteral("/second");
        ASSERT_EQ(runCli({"export", project.path(), first}).exitCode, 0);
        ASSERT_EQ(runCli({"export", project.path(), again}).exitCode, 0);
        const CliResult imported = runCli({"import", first, copy});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.constData();
        ASSERT_EQ(runCli({"export", copy, second}).exitCode, 0);

        const Tree tree = readTree(first);
        // Three files sit beside the pages, initdat-manifest.txt, symbols.csv and .gitattributes,
        // then one file per page: with 4 pages the tree holds 7 files.
        EXPECT_EQ(tree.size(), 3 + g.names.size());
        EXPECT_EQ(readTree(again), tree);
        EXPECT_EQ(readTree(second), tree);
        EXPECT_EQ(getPrjObjectChildren(copy, PrjInitDataPages), g.names);

        QByteArray original;
        QByteArray rebuilt;
        ASSERT_TRUE(compileBlock(project.path(), &original));
        ASSERT_TRUE(compileBlock(copy, &rebuilt));
        // withoutStamp is applied to both sides since the copy was built at another time than the
        // original; the rest of the block must match byte for byte.
        EXPECT_EQ(hexBytes(withoutStamp(rebuilt)), hexBytes(withoutStamp(original)));
        // Stops at the first failing seed so later seeds do not bury its messages.
        if (HasFailure())
            break;
    }
    EXPECT_GT(pagesSeen, 40);
}

// Pins the --stdout form: each file as a "### path (size bytes)" header and its bytes, in the
// order manifest, symbols.csv, .gitattributes, then the pages in project order. The sizes are
// worked out: symbols.csv is the 18-byte header line plus the 7-byte row "S,VB9,\n", 25 in all;
// page P was stored without a final newline yet is exported with one, 11 bytes, while Q already
// ends in one and stays at 6.
TEST(CliExport, StdoutHoldsEveryFileOfTheExport)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("P"), QStringLiteral("VB0 1\nVB1 2")));
    ASSERT_TRUE(project.addPage(QStringLiteral("Q"), QStringLiteral("VB2 3\n")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("S"), QStringLiteral("VB9")));
    const QString dir = project.dir() + QStringLiteral("/x");
    ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    const Tree tree = readTree(dir);

    const QString p = fileOfPage(tree, QStringLiteral("P"));
    const QString q = fileOfPage(tree, QStringLiteral("Q"));
    const QByteArray expected = "### initdat-manifest.txt (" +
                                QByteArray::number(tree.value("initdat-manifest.txt").size()) +
                                " bytes)\n" + tree.value("initdat-manifest.txt") +
                                "### symbols.csv (25 bytes)\nname,text,comment\nS,VB9,\n"
                                "### .gitattributes (8 bytes)\n* -text\n"
                                "### " +
                                p.toUtf8() +
                                " (11 bytes)\nVB0 1\nVB1 2\n"
                                "### " +
                                q.toUtf8() + " (6 bytes)\nVB2 3\n";
    EXPECT_EQ(exportText(project.path()), expected);

    // Giving neither a directory nor --stdout, or both, is a usage error: exit code 2, unlike the
    // exit code 1 of faults met while running, and a single error line.
    for (const QStringList &args : {QStringList{"export", project.path()},
                                    QStringList{"export", project.path(), dir, "--stdout"}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(isOneErrorLine(result));
    }
}

// Checks what the manifest keeps of a page password: not the plain text but the hex of
// encodePwdLen4 over its first four characters upper-cased, "secret7" giving "SECR" and "ab"
// giving "AB  " padded with blanks. A password switched off adds the word "disabled"; a page
// without one has no password field.
TEST(CliExport, PasswordIsKeptAsItsEncodedBytes)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("On"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("Off"), QStringLiteral("VB1 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("None"), QStringLiteral("VB2 1")));
    ASSERT_TRUE(project.setPassword(QStringLiteral("On"), QStringLiteral("secret7")));
    // The false argument is what makes this page's line end in "disabled" below.
    ASSERT_TRUE(project.setPassword(QStringLiteral("Off"), QStringLiteral("ab"), false));
    const QByteArray text = exportText(project.path());
    EXPECT_FALSE(text.contains("secret")) << text.constData();
    // Upper-casing the whole text catches the four kept characters in any case, not only the plain
    // password.
    EXPECT_FALSE(text.toUpper().contains("SECR")) << text.constData();

    const QByteArray on = encodePwdLen4("SECR").toHex();
    const QByteArray off = encodePwdLen4("AB  ").toHex();
    // With MultilineOption the trailing $ ends the match at the line end, so nothing may follow
    // the password hex on the On line.
    const QRegularExpression onLine(
        QStringLiteral("^page \"On\" file \"[^\"]+\" password %1$").arg(QString::fromLatin1(on)),
        QRegularExpression::MultilineOption);
    const QRegularExpression offLine(
        QStringLiteral("^page \"Off\" file \"[^\"]+\" password %1 disabled$")
            .arg(QString::fromLatin1(off)),
        QRegularExpression::MultilineOption);
    const QRegularExpression noneLine(QStringLiteral("^page \"None\" file \"[^\"]+\"$"),
                                      QRegularExpression::MultilineOption);
    const QString manifest = QString::fromUtf8(text);
    EXPECT_TRUE(onLine.match(manifest).hasMatch()) << text.constData();
    EXPECT_TRUE(offLine.match(manifest).hasMatch()) << text.constData();
    EXPECT_TRUE(noneLine.match(manifest).hasMatch()) << text.constData();

    // The import stores what a decompile restores: the 4 characters.
    const QString dir = project.dir() + QStringLiteral("/x");
    const QString copy = project.dir() + QStringLiteral("/copy.idp");
    ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    ASSERT_EQ(runCli({"import", dir, copy}).exitCode, 0);
    QByteArray original;
    QByteArray rebuilt;
    ASSERT_TRUE(compileBlock(project.path(), &original));
    ASSERT_TRUE(compileBlock(copy, &rebuilt));
    // Equal compiled blocks and equal export text show the copy holds the encoded four characters
    // and the disabled flag, and nothing else of the passwords.
    EXPECT_EQ(hexBytes(withoutStamp(rebuilt)), hexBytes(withoutStamp(original)));
    EXPECT_EQ(exportText(copy), text);
}

// Page names that no file system takes as they are, or that only differ in
// case, give valid, unique file names that depend on the name alone.
TEST(CliExport, HostilePageNames)
{
    // The names cover blanks at either end, both path separators, device names with and without an
    // extension, a trailing dot, "..", characters several file systems forbid, quotes and
    // backslashes the manifest must escape, percent signs, three scripts beyond ASCII including a
    // four-byte UTF-8 character, three names equal but for case, and 255 ASCII characters.
    const QStringList names = {
        QStringLiteral("with blank"),
        QStringLiteral(" leading blank"),
        QStringLiteral("trailing blank "),
        QStringLiteral("a/b\\c"),
        QStringLiteral("CON"),
        QStringLiteral("nul"),
        QStringLiteral("com1.txt"),
        QStringLiteral("ends with dot."),
        QStringLiteral(".."),
        QStringLiteral("*?<>|\":"),
        QStringLiteral("\"quoted\" \\x41 #hash"),
        QStringLiteral("%1%2 100%"),
        QString::fromUtf8("数据页"),
        QString::fromUtf8("データ"),
        QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
        QStringLiteral("Data"),
        QStringLiteral("DATA"),
        QStringLiteral("data"),
        QString(255, QLatin1Char('x')),
        QString(85, QChar(0x6570)), // 255 bytes in UTF-8
    };
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    for (int i = 0; i < names.size(); ++i) {
        // Page i holds "VB<i> <i>", e.g. page 3 holds "VB3 3", so each file's content shows which
        // page it belongs to.
        ASSERT_TRUE(project.addPage(names[i], QStringLiteral("VB%1 %1").arg(i)))
            << names[i].toStdString();
    }
    const QString dir = project.dir() + QStringLiteral("/x");
    const CliResult exported = runCli({"export", project.path(), dir});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
    const Tree tree = readTree(dir);

    // A portable page file lives in pages/ and has a stem of 1 to 32 characters from
    // [A-Za-z0-9_-], a dash, 16 lower-case hex digits and ".txt"; "pages/x-0123456789abcdef.txt"
    // has that form.
    const QRegularExpression portable(
        QStringLiteral("^pages/[A-Za-z0-9_-]{1,32}-[0-9a-f]{16}\\.txt$"));
    QSet<QString> seen;
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QString file = fileOfPage(tree, names[i]);
        EXPECT_TRUE(portable.match(file).hasMatch()) << file.toStdString();
        // The set holds lower-cased paths, so "Data", "DATA" and "data" must land in files that a
        // case-insensitive file system keeps apart.
        EXPECT_FALSE(seen.contains(file.toLower())) << file.toStdString();
        seen.insert(file.toLower());
        EXPECT_EQ(tree.value(file), QStringLiteral("VB%1 %1").arg(i).toUtf8());
    }
    // Nothing beyond the three fixed files and one file per page.
    EXPECT_EQ(tree.size(), 3 + names.size());
    // A second export recognises every one of these files as its own.
    const CliResult again = runCli({"export", project.path(), dir});
    EXPECT_EQ(again.exitCode, 0) << again.err.constData();
    // The second run must take the directory, which holds only its earlier export, and write the
    // same bytes again.
    EXPECT_EQ(readTree(dir), tree);

    // The same name gives the same file in a project of other pages.
    TempProject other(QStringLiteral("GENERIC"), QStringLiteral("100"));
    // In this two-page project names[3], "a/b\c", comes second rather than fourth, yet must get
    // the same file, so its file does not depend on its position or on the other pages.
    ASSERT_TRUE(other.addPage(QStringLiteral("first"), QString()));
    ASSERT_TRUE(other.addPage(names[3], QString()));
    const QString otherDir = other.dir() + QStringLiteral("/x");
    ASSERT_EQ(runCli({"export", other.path(), otherDir}).exitCode, 0);
    EXPECT_EQ(fileOfPage(readTree(otherDir), names[3]), fileOfPage(tree, names[3]));

    // The names come back exactly, in order.
    const QString copy = project.dir() + QStringLiteral("/copy.idp");
    const CliResult imported = runCli({"import", dir, copy});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.constData();
    // Compared as whole lists, so both the exact names and their order must survive.
    EXPECT_EQ(getPrjObjectChildren(copy, PrjInitDataPages), names);
}

// Changing one line of one page changes one line of one file; a removed
// page's file disappears.
TEST(CliExport, ReexportChangesOnlyWhatChanged)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1\nVB1 2\nVB2 3")));
    ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB10 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("C"), QStringLiteral("VB20 1")));
    const QString dir = project.dir() + QStringLiteral("/x");
    ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    const Tree before = readTree(dir);

    // The new text of A differs from the old only in its middle line, "VB1 2" turning into "VB1
    // 7".
    ASSERT_EQ(runCli({"page", "set", project.path(), "A"}, "VB0 1\nVB1 7\nVB2 3").exitCode, 0);
    ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    const Tree changed = readTree(dir);
    // Same paths before and after: a change of text does not rename a page's file.
    ASSERT_EQ(changed.keys(), before.keys());
    for (const QString &path : before.keys()) {
        // Every file other than A's, manifest and symbols.csv included, must stay byte for byte as
        // it was.
        if (path != fileOfPage(before, QStringLiteral("A"))) {
            EXPECT_EQ(changed.value(path), before.value(path)) << path.toStdString();
            continue;
        }
        // A's file keeps its line count and exactly one line differs, so the rest of the page is
        // written as before.
        const QList<QByteArray> oldLines = before.value(path).split('\n');
        const QList<QByteArray> newLines = changed.value(path).split('\n');
        ASSERT_EQ(oldLines.size(), newLines.size());
        int differing = 0;
        for (int i = 0; i < oldLines.size(); ++i)
            differing += oldLines[i] != newLines[i] ? 1 : 0;
        EXPECT_EQ(differing, 1);
    }

    ASSERT_EQ(runCli({"page", "rm", project.path(), "B"}).exitCode, 0);
    ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    const Tree removed = readTree(dir);
    // B's file is deleted rather than left over, the tree shrinks by that one file and the
    // manifest by one line.
    EXPECT_FALSE(removed.contains(fileOfPage(before, QStringLiteral("B"))));
    EXPECT_EQ(removed.size(), before.size() - 1);
    EXPECT_EQ(removed.value("initdat-manifest.txt").count('\n'),
              before.value("initdat-manifest.txt").count('\n') - 1);
}

// Each case puts into the target directory something an export did not write; the export must
// refuse with exit code 1 and one error line holding the expected message, and leave the
// directory's files as they were.
TEST(CliExport, RefusesADirectoryThatHoldsAnythingElse)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    const QString dir = project.dir() + QStringLiteral("/x");
    const struct {
        const char *what;
        std::function<void()> setup;
        const char *message;
    } cases[] = {
        {"a file of the user", [&] { writeFile(dir + QStringLiteral("/notes.txt"), "mine"); },
         "holds 'notes.txt', which is no part of an export"},
        {"an export's file name without a manifest",
         [&] { writeFile(dir + QStringLiteral("/symbols.csv"), "mine"); },
         "does not hold an earlier export"},
        {"a directory inside an earlier export's pages",
         [&] {
             ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
             ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("pages/sub")));
         },
         "holds 'sub', which is no part of an export"},
        {"an editor's file among an earlier export's pages",
         [&] {
             ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
             writeFile(dir + QStringLiteral("/pages/.A.txt.swp"), "swap");
         },
         "holds '.A.txt.swp', which is no part of an export"},
        {"a file whose name is not UTF-8 among an earlier export's pages",
         [&] {
             ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
             // This name is not valid UTF-8; the expected message shows its byte escaped as \xff.
             writeRawName(dir + QStringLiteral("/pages"), "A-\xff.txt", "VB0 1");
         },
         "holds 'A-\\xff.txt', which is no part of an export"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty existing directory, so one case's leftovers cannot decide
        // the next.
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
        c.setup();
        // readTree does not see empty directories, so in the "pages/sub" case only the earlier
        // export's files are compared.
        const Tree before = readTree(dir);
        const CliResult result = runCli({"export", project.path(), dir});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.constData();
        EXPECT_EQ(readTree(dir), before);
        // Qt cannot remove a name that is not UTF-8; rm can.
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir});
    }
    // A file where the directory should be is named as such and kept.
    const QString file = project.dir() + QStringLiteral("/plain.txt");
    writeFile(file, "mine");
    // The target is a regular file; the export says it is not a directory, exits 1 and leaves its
    // content "mine".
    const CliResult onFile = runCli({"export", project.path(), file});
    EXPECT_EQ(onFile.exitCode, 1);
    EXPECT_TRUE(onFile.err.contains(": not a directory")) << onFile.err.constData();
    EXPECT_EQ(readFile(file), QByteArray("mine"));
}

// A small project with a protected page and symbols, exported into `dir`.
struct ExportFixture {
    TempProject project{QStringLiteral("GENERIC"), QStringLiteral("100")};
    QString dir;
    Tree tree;

    // A constructor cannot use gtest's ASSERT macros, which need a void function, so setup faults
    // are recorded with EXPECT and the test goes on.
    ExportFixture()
    {
        dir = project.dir() + QStringLiteral("/good");
        // DATA1 uses the symbol Speed, set below to VB4, and DATA2 gets a password, so the export
        // carries a symbol row and a password field.
        EXPECT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1\nSpeed 2")));
        EXPECT_TRUE(project.addPage(QStringLiteral("DATA2"), QStringLiteral("VB9 'x'")));
        EXPECT_TRUE(project.setPassword(QStringLiteral("DATA2"), QStringLiteral("AB12")));
        EXPECT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VB4")));
        EXPECT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
        tree = readTree(dir);
    }
    // The path of a page's file in this export, looked up in its manifest.
    QString file(const char *page) const { return fileOfPage(tree, QLatin1String(page)); }
};

// Rewrites the whole file with bytes added at its end.
void appendTo(const QString &path, const QByteArray &bytes)
{
    writeFile(path, readFile(path) + bytes);
}

// Fails when from is absent, so a damage that did not apply cannot pass as a refused import;
// QByteArray::replace changes every occurrence, not only the first.
void replaceIn(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.contains(from)) << path.toStdString();
    writeFile(path, bytes.replace(from, to));
}

// Recreates a tree under dir, making each file's parent directory first; every file comes out as a
// regular file holding the recorded bytes.
void copyTree(const Tree &tree, const QString &dir)
{
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dir + QLatin1Char('/') + it.key()).path()));
        writeFile(dir + QLatin1Char('/') + it.key(), it.value());
    }
}

// Pages P0 ... P(n-1) added to an export: a line each in the manifest and a
// file each.
void addPagesToExport(const QString &dir, int n)
{
    // Each page P<i> gets the manifest line `page "P<i>" file "pages/P<i>.txt"` and a file holding
    // "VB0 1\n".
    QByteArray lines;
    for (int i = 0; i < n; ++i) {
        const QByteArray file = "pages/P" + QByteArray::number(i) + ".txt";
        writeFile(dir + '/' + QString::fromLatin1(file), "VB0 1\n");
        lines += "page \"P" + QByteArray::number(i) + "\" file \"" + file + "\"\n";
    }
    appendTo(dir + QStringLiteral("/initdat-manifest.txt"), lines);
}

// One damage to a copy of a good export and where the import must point: a file relative to the
// export directory and a line within it.
struct ImportFaultCase {
    const char *what;
    std::function<void(const QString &dir)> damage;
    QString file; // relative to the directory
    int line;     // 0: the fault names no line
};

// Damages to a good export, each with where the import must report it.
std::vector<ImportFaultCase> importFaultCases(const ExportFixture &good)
{
    const QString manifest = QStringLiteral("initdat-manifest.txt");
    const QString page1 = good.file("DATA1");
    // The hex of encodePwdLen4 over lower-case "ab12"; as the manifest holds the characters
    // upper-cased, no page password produces this value.
    const QByteArray wrongCase = encodePwdLen4("ab12").toHex();
    return {
        {"page file missing", [=](const QString &d) { QFile::remove(d + '/' + page1); }, manifest,
         4},
        {"page file a symbolic link to a file outside the export",
         [=](const QString &d) {
             // The page file is replaced by a link to a file in a sibling of the export directory;
             // the fault is reported on DATA1's manifest line.
             QFile::remove(d + '/' + page1);
             QDir().mkpath(d + QStringLiteral("/../outside"));
             writeFile(d + QStringLiteral("/../outside/page.txt"), "VB0 1\n");
             QFile::link(d + QStringLiteral("/../outside/page.txt"), d + '/' + page1);
         },
         manifest, 4},
        {"pages directory a symbolic link",
         [=](const QString &d) {
             // The whole pages directory moves beside the export and a link takes its place, so
             // every page file would resolve outside the export.
             QDir(d).rename(QStringLiteral("pages"), QStringLiteral("../elsewhere"));
             QFile::link(d + QStringLiteral("/../elsewhere"), d + QStringLiteral("/pages"));
         },
         manifest, 4},
        {"unknown manifest key",
         [=](const QString &d) { appendTo(d + '/' + manifest, "colour \"red\"\n"); }, manifest, 6},
        {"merge conflict left in the manifest",
         [=](const QString &d) {
             replaceIn(d + '/' + manifest, "page \"DATA2\"", "<<<<<<< HEAD\npage \"DATA2\"");
         },
         manifest, 5},
        {"page name twice",
         [=](const QString &d) {
             // A second line for DATA1, pointing at another file.
             appendTo(d + '/' + manifest, "page \"DATA1\" file \"pages/other.txt\"\n");
         },
         manifest, 6},
        {"one file for two pages where case is ignored",
         [=](const QString &d) {
             // DATA3 names DATA1's file with its letters upper-cased; the two paths differ only in
             // case, so on a case-insensitive file system they are one file.
             appendTo(d + '/' + manifest,
                      "page \"DATA3\" file \"" + page1.toUpper().toUtf8() + "\"\n");
         },
         manifest, 6},
        {"file outside the export",
         [=](const QString &d) { replaceIn(d + '/' + manifest, page1.toUtf8(), "../x.txt"); },
         manifest, 4},
        {"empty page name",
         [=](const QString &d) { replaceIn(d + '/' + manifest, "\"DATA1\"", "\"\""); }, manifest,
         4},
        {"password no page password gives",
         [=](const QString &d) {
             // DATA2's encoded password is swapped for wrongCase.
             replaceIn(d + '/' + manifest, encodePwdLen4("AB12").toHex(), wrongCase);
         },
         manifest, 5},
        {"unknown PLC type",
         [=](const QString &d) { replaceIn(d + '/' + manifest, "\"GENERIC\"", "\"NOPE\""); },
         manifest, 2},
        {"not an export's manifest",
         [=](const QString &d) { replaceIn(d + '/' + manifest, "initdat-export 1", "hello"); },
         manifest, 1},
        {"manifest missing", [=](const QString &d) { QFile::remove(d + '/' + manifest); }, manifest,
         0},
        {"bad UTF-8 in the manifest",
         [=](const QString &d) { replaceIn(d + '/' + manifest, "DATA2", "DA\xC3\x28"); }, manifest,
         5},
        {"bad UTF-8 in a page",
         [=](const QString &d) { writeFile(d + '/' + page1, "VB0 1\nVB1 \xFF\nVB2 3"); }, page1, 2},
        {"page file the manifest does not list",
         [=](const QString &d) { writeFile(d + QStringLiteral("/pages/extra.txt"), "VB50 1"); },
         QStringLiteral("pages/extra.txt"), 0},
        {"symbols missing",
         [=](const QString &d) { QFile::remove(d + QStringLiteral("/symbols.csv")); },
         QStringLiteral("symbols.csv"), 0},
        {"bad CSV",
         [=](const QString &d) { appendTo(d + QStringLiteral("/symbols.csv"), "Limit,\"100\n"); },
         QStringLiteral("symbols.csv"), 3},
        {"CSV without its header",
         [=](const QString &d) {
             replaceIn(d + QStringLiteral("/symbols.csv"), "name,text,comment\n", "");
         },
         QStringLiteral("symbols.csv"), 1},
        {"symbol name no page line can use",
         [=](const QString &d) { appendTo(d + QStringLiteral("/symbols.csv"), "1st,VB0,\n"); },
         QStringLiteral("symbols.csv"), 3},
        {"symbol name of the form of a V address",
         [=](const QString &d) { appendTo(d + QStringLiteral("/symbols.csv"), "VB7,VW10,\n"); },
         QStringLiteral("symbols.csv"), 3},
        {"symbol twice",
         [=](const QString &d) { appendTo(d + QStringLiteral("/symbols.csv"), "Speed,VB5,\n"); },
         QStringLiteral("symbols.csv"), 3},
        // What 'page add' and 'page password' refuse, an import refuses.
        {"129 pages, one more than a compile takes",
         [=](const QString &d) { addPagesToExport(d, 127); }, manifest, 132},
        {"password with a control character",
         [=](const QString &d) {
             // The first of the four password characters becomes the control byte 0x01; the other
             // three stay "B12".
             replaceIn(d + '/' + manifest, encodePwdLen4("AB12").toHex(),
                       encodePwdLen4("\x01"
                                     "B12")
                           .toHex());
         },
         manifest, 5},
        {"page name with a control character",
         [=](const QString &d) { replaceIn(d + '/' + manifest, "\"DATA2\"", "\"DA\\x01\""); },
         manifest, 5},
        // Hostile files: links, pipes, devices and huge files are refused
        // without being read.
        {"unlisted page file whose name is not UTF-8",
         [=](const QString &d) { writeRawName(d + QStringLiteral("/pages"), "\xff.txt", "VB0 1"); },
         QStringLiteral("pages/\\xff.txt"), 0},
        {"hidden symbolic link among the pages",
         [=](const QString &d) {
             // A link named ".link" among the pages, pointing at DATA1's file.
             // MakesAnExistingProjectEqual shows a hidden regular file such as .DS_Store is passed
             // over; a hidden link is reported by its own path.
             QFile::link(d + '/' + page1, d + QStringLiteral("/pages/.link"));
         },
         QStringLiteral("pages/.link"), 0},
        {"page file a symbolic link to /dev/zero",
         [=](const QString &d) {
             QFile::remove(d + '/' + page1);
             // Read, /dev/zero yields zero bytes without end; the case expects a refusal on
             // DATA1's line instead.
             QFile::link(QStringLiteral("/dev/zero"), d + '/' + page1);
         },
         manifest, 4},
        {"page file a named pipe",
         [=](const QString &d) {
             // A FIFO takes the page file's place; opening one for reading waits until a writer
             // appears, and the case expects a refusal on DATA1's line rather than an import that
             // waits.
             QFile::remove(d + '/' + page1);
             ::mkfifo(QFile::encodeName(d + '/' + page1).constData(), 0644);
         },
         manifest, 4},
        {"page file of a gigabyte",
         [=](const QString &d) { QFile(d + '/' + page1).resize(qint64(1) << 30); }, page1, 0},
        {"manifest larger than an import reads",
         [=](const QString &d) {
             // One comment line of 1 << 20 = 1,048,576 bytes of 'x' makes the manifest larger than
             // the import reads, although comment lines are otherwise allowed.
             appendTo(d + '/' + manifest, "# " + QByteArray(1 << 20, 'x') + "\n");
         },
         manifest, 0},
        {"symbols.csv larger than an import reads",
         [=](const QString &d) {
             // resize extends symbols.csv to 17 << 20 = 17,825,792 bytes, the added part
             // zero-filled; the page-file case likewise grows to 1 << 30 bytes.
             QFile(d + QStringLiteral("/symbols.csv")).resize(qint64(17) << 20);
         },
         QStringLiteral("symbols.csv"), 0},
    };
}

// For each damage: a fresh copy of the good export in its own temporary directory, then two
// imports, one into an existing project and one to a path with no project. Both must fail with
// exit code 1 and the same single error line, the existing project's file must keep every byte,
// and no new file may appear.
TEST(CliImport, ImportFaultsNameFileAndLineAndChangeNothing)
{
    const ExportFixture good;
    const std::vector<ImportFaultCase> cases = importFaultCases(good);

    // An existing project with other content, and a path with no project.
    TempProject target(QStringLiteral("LARGE"), QString());
    ASSERT_TRUE(target.addPage(QStringLiteral("OLD"), QStringLiteral("VB0 9")));
    ASSERT_TRUE(target.setSymbol(QStringLiteral("Old"), QStringLiteral("VB1")));
    // Kept both as export text and as raw file bytes: the bytes show nothing was written in each
    // case, the text is checked once more after all of them.
    const QByteArray targetBefore = exportText(target.path());
    const QByteArray targetFile = readFile(target.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temp;
        const QString dir = temp.path() + QStringLiteral("/export");
        copyTree(good.tree, dir);
        c.damage(dir);
        const QString where = c.line > 0 ? QStringLiteral("%1/%2:%3: ").arg(dir, c.file).arg(c.line)
                                         : QStringLiteral("%1/%2: ").arg(dir, c.file);

        const CliResult intoExisting = runCli({"import", dir, target.path()});
        EXPECT_EQ(intoExisting.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(intoExisting));
        EXPECT_TRUE(intoExisting.err.startsWith(("initdat: " + where).toUtf8()))
            << intoExisting.err.constData();
        EXPECT_EQ(readFile(target.path()), targetFile);

        const QString fresh = temp.path() + QStringLiteral("/new.idp");
        const CliResult intoNew = runCli({"import", dir, fresh});
        EXPECT_EQ(intoNew.exitCode, 1);
        EXPECT_EQ(intoNew.err, intoExisting.err);
        // QDir::Files lists no directories, so the export directory is not counted; a created
        // project or any file left beside it would be.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
        // Qt cannot remove a name that is not UTF-8; rm can.
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir});
    }
    EXPECT_EQ(exportText(target.path()), targetBefore);
}

// A regular file, even one named and filled like a manifest, and a path that does not exist are
// both refused with exit 1 and one error line naming the path, and the project is never created.
TEST(CliImport, SourceThatIsNoDirectory)
{
    QTemporaryDir temp;
    const QString file = temp.path() + QStringLiteral("/initdat-manifest.txt");
    writeFile(file, "initdat-export 1\n");
    const QString project = temp.path() + QStringLiteral("/p.idp");
    const struct {
        QString source;
        QString message;
    } cases[] = {
        {file, file + QStringLiteral(": not a directory")},
        {temp.path() + QStringLiteral("/none"),
         temp.path() + QStringLiteral("/none: no such directory")},
    };
    for (const auto &c : cases) {
        const CliResult result = runCli({"import", c.source, project});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.startsWith(("initdat: " + c.message).toUtf8()))
            << result.err.constData();
        EXPECT_FALSE(QFileInfo::exists(project));
    }
}

// The target differs everywhere: another PLC type and version, DATA2 with other text, an extra
// page OLD with a password, an extra symbol Old, and Speed at another address. After the import
// its export equals the fixture's, so pages, passwords, symbols and PLC type all come from the
// export and what the export lacks is gone.
TEST(CliImport, MakesAnExistingProjectEqual)
{
    const ExportFixture good;
    TempProject target(QStringLiteral("LARGE"), QString());
    ASSERT_TRUE(target.addPage(QStringLiteral("DATA2"), QStringLiteral("VB0 9")));
    ASSERT_TRUE(target.addPage(QStringLiteral("OLD"), QStringLiteral("VB1 9")));
    ASSERT_TRUE(target.setPassword(QStringLiteral("OLD"), QStringLiteral("zz")));
    ASSERT_TRUE(target.setSymbol(QStringLiteral("Old"), QStringLiteral("VB1")));
    ASSERT_TRUE(target.setSymbol(QStringLiteral("Speed"), QStringLiteral("VB7")));

    // A file manager's hidden file among the pages is no page.
    writeFile(good.dir + QStringLiteral("/pages/.DS_Store"), "x");
    const CliResult result = runCli({"import", good.dir, target.path()});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    // A successful import prints nothing on standard output.
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(exportText(target.path()), exportText(good.project.path()));
    QString type;
    QString version;
    // PLC type and version are read from the project file directly as well.
    ASSERT_TRUE(getPrjPlcTypeVersion(target.path(), type, version));
    EXPECT_EQ(type, QStringLiteral("GENERIC"));
    EXPECT_EQ(version, QStringLiteral("100"));

    // Importing what the project already holds writes nothing: even the
    // block's time stamp stays.
    QByteArray before;
    QByteArray after;
    // Compared whole, time stamp included, unlike the round-trip tests that pass the blocks
    // through withoutStamp.
    ASSERT_TRUE(compileBlock(target.path(), &before));
    const QString again = target.dir() + QStringLiteral("/again");
    ASSERT_EQ(runCli({"export", target.path(), again}).exitCode, 0);
    ASSERT_EQ(runCli({"import", again, target.path()}).exitCode, 0);
    ASSERT_TRUE(compileBlock(target.path(), &after));
    EXPECT_EQ(hexBytes(after), hexBytes(before));
}

// An export large enough that importing it takes a noticeable time: 30,000
// symbols and 100 pages of 300 lines.
QString largeExport(TempProject &project)
{
    // Symbols S<i> at VW<2i>, e.g. S3 at VW6, go in through "symbol import"; each of the 100 pages
    // holds the same 300 lines "VB<3j> <j mod 256>, 1, 2", the last being "VB897 43, 1, 2". Faults
    // are recorded with EXPECT and the export directory is returned anyway.
    QByteArray csv("name,text,comment\n");
    for (int i = 0; i < 30000; ++i)
        csv += "S" + QByteArray::number(i) + ",VW" + QByteArray::number(i * 2) + ",c\n";
    const QString csvPath = project.dir() + QStringLiteral("/symbols.csv");
    writeFile(csvPath, csv);
    EXPECT_EQ(runCli({"symbol", "import", project.path(), csvPath}).exitCode, 0);
    QString text;
    for (int j = 0; j < 300; ++j)
        text += QStringLiteral("VB%1 %2, 1, 2\n").arg(j * 3).arg(j % 256);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(project.addPage(QStringLiteral("P%1").arg(i), text));
    const QString dir = project.dir() + QStringLiteral("/export");
    EXPECT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    return dir;
}

// Whether a signal was sent, and how the last attempt ended.
struct SignalledImport {
    bool signalled = false; // false: every try finished before it was seen
    // After a CrashExit the test expects exitCode to hold the number of the signal that ended the
    // process.
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
};

// Imports `exported` into the new project `projectPath` and sends the import
// `signalNumber` as soon as the first file of its temporary project exists
// (the store builds it under a name of its own first). Should the import
// finish before that is seen, it runs again, up to five times.
SignalledImport importAndSignal(const QString &exported, const QString &projectPath,
                                int signalNumber)
{
    SignalledImport result;
    // Repeats until a signal has been sent or five attempts have run.
    for (int attempt = 0; attempt < 5 && !result.signalled; ++attempt) {
        // An attempt that finished left the project behind; removing it makes each attempt create
        // a new project and keeps the wait loop from stopping at once on an existing file.
        QFile::remove(projectPath);
        QProcess import;
        import.start(QStringLiteral(INITDAT_CLI_PATH), {"import", exported, projectPath});
        // If the CLI cannot start, the loop stops with signalled still false.
        if (!import.waitForStarted())
            break;
        // The name the store builds under: the project path, ".importing-" and the import's
        // process id, e.g. "/tmp/d/new.idp.importing-4321".
        const QString tempPath =
            QStringLiteral("%1.importing-%2").arg(projectPath).arg(import.processId());
        // The temporary project and its side files; the first of them to exist shows the import
        // has begun writing.
        const QStringList building = QStringList{tempPath} + prjSideFiles(tempPath);
        const auto started = [&building] {
            return std::any_of(building.begin(), building.end(),
                               [](const QString &path) { return QFileInfo::exists(path); });
        };
        // Polls in steps of at most 1 ms until building has begun, the final project exists or the
        // process has ended.
        while (!started() && !QFileInfo::exists(projectPath) && !import.waitForFinished(1)) {
        }
        // Checked again: if the loop ended because the import finished, no signal is sent and the
        // attempt is lost.
        if (started()) {
            ::kill(pid_t(import.processId()), signalNumber);
            result.signalled = true;
        }
        import.waitForFinished(60000);
        result.status = import.exitStatus();
        result.exitCode = import.exitCode();
    }
    return result;
}

// Every entry, hidden ones included, without "." and "..", so a leftover temporary project or
// journal would be listed.
QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An import stopped by Ctrl-C, a hang-up or a kill ends by that signal and
// leaves no half-built project (nor its journal) beside the one it was to be.
// A signal the import was started to ignore stays ignored.
TEST(CliImport, InterruptedImportLeavesNothingBehind)
{
    TempProject source(QStringLiteral("GENERIC"), QStringLiteral("65536"));
    const QString exported = largeExport(source);
    // For each signal the import must end by that very signal, a CrashExit whose exitCode is the
    // signal number, and its directory must be empty afterwards.
    for (const int signalNumber : {SIGINT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        // A signal ignored here would be ignored by the import too (a test
        // run started in the background ignores SIGINT).
        std::signal(signalNumber, SIG_DFL);
        const QTemporaryDir place;
        const SignalledImport stopped =
            importAndSignal(exported, place.path() + QStringLiteral("/new.idp"), signalNumber);
        ASSERT_TRUE(stopped.signalled) << "every import finished before it could be stopped";
        EXPECT_EQ(stopped.status, QProcess::CrashExit);
        EXPECT_EQ(stopped.exitCode, signalNumber);
        // Joined into one string so a failure prints the names of whatever was left.
        EXPECT_EQ(entriesOf(place.path()).join(QLatin1String(", ")).toStdString(), "");
    }

    // SIGINT is ignored on purpose before this import starts; the default is restored as soon as
    // the import has been run.
    std::signal(SIGINT, SIG_IGN);
    const QTemporaryDir place;
    const SignalledImport ignored =
        importAndSignal(exported, place.path() + QStringLiteral("/new.idp"), SIGINT);
    std::signal(SIGINT, SIG_DFL);
    ASSERT_TRUE(ignored.signalled);
    // The ignored signal changes nothing: the import finishes normally and leaves exactly the new
    // project, no temporary file beside it.
    EXPECT_EQ(ignored.status, QProcess::NormalExit);
    EXPECT_EQ(ignored.exitCode, 0);
    EXPECT_EQ(entriesOf(place.path()), QStringList{QStringLiteral("new.idp")});
}

// A manifest that an editor saved with a byte order mark, blanks at the end
// of a line and tabs between the words reads as the one export wrote.
TEST(CliImport, ManifestTakesByteOrderMarkTabsAndTrailingBlanks)
{
    const ExportFixture good;
    const QString manifest = good.dir + QStringLiteral("/initdat-manifest.txt");
    QByteArray bytes = readFile(manifest);
    // The header gets a byte order mark, a tab between its words and blanks after them, and is
    // followed by a line of blanks only and a comment line indented with a tab.
    bytes.replace("initdat-export 1\n", "\xEF\xBB\xBFinitdat-export\t1 \t\n  \t\n\t# note\n");
    // Page lines get tabs, alone or with a blank, between their words.
    bytes.replace("page \"", "page\t \"");
    bytes.replace("\" file \"", "\"\tfile\t\"");
    bytes.replace(" password ", "\tpassword ");
    // Done last so that every line, the inserted ones included, ends in blanks and a CR LF pair.
    bytes.replace("\n", " \t\r\n");
    writeFile(manifest, bytes);
    const QString copy = good.project.dir() + QStringLiteral("/copy.idp");
    const CliResult result = runCli({"import", good.dir, copy});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    // None of these forms draws a warning either.
    EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
    EXPECT_EQ(exportText(copy), exportText(good.project.path()));

    // What stays wrong is named without the blanks around it.
    appendTo(manifest, "colour\t\"red\"\n");
    const CliResult unknown = runCli({"import", good.dir, copy});
    EXPECT_EQ(unknown.exitCode, 1);
    // The key is named without the tab before its value.
    EXPECT_TRUE(unknown.err.endsWith("unknown key 'colour'\n")) << unknown.err.constData();
}

// A byte order mark at the start of a page file marks the encoding and is
// no part of the text: import drops it and says so, as 'page add' does, so
// that export and import give the same files and the same project again.
TEST(CliImport, PageByteOrderMarkIsDroppedSoTheRoundTripIsAFixedPoint)
{
    const ExportFixture good;
    const QString page = good.dir + '/' + good.file("DATA1");
    // The three bytes EF BB BF, the UTF-8 byte order mark, go in front of DATA1's exported text.
    writeFile(page, "\xEF\xBB\xBF" + good.tree.value(good.file("DATA1")));
    const QString copy = good.project.dir() + QStringLiteral("/copy.idp");
    const CliResult imported = runCli({"import", good.dir, copy});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.constData();
    // Exit 0 with exactly one warning line, naming the page file by its full path.
    EXPECT_EQ(imported.err, ("initdat: warning: " + page +
                             ": the leading byte order mark is dropped (it marks the encoding and "
                             "is no part of the page text)\n")
                                .toUtf8());

    const QString again = good.project.dir() + QStringLiteral("/again");
    ASSERT_EQ(runCli({"export", copy, again}).exitCode, 0);
    // The copy exports to the very files of the first export, so the mark did not reach the stored
    // text.
    EXPECT_EQ(readTree(again), good.tree);
    // Importing the export of the import changes nothing, nor does the file
    // with the mark once more: the stored text is the same.
    const QByteArray stamp = getInitDataBlkDateTimeStamp(copy);
    for (const QString &source : {again, good.dir}) {
        const CliResult result = runCli({"import", source, copy});
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        EXPECT_EQ(getInitDataBlkDateTimeStamp(copy), stamp) << source.toStdString();
    }
    EXPECT_EQ(exportText(copy), exportText(good.project.path()));
}

// Raw SQL on a project file, for what the store no longer lets a caller
// write.
void runSql(const QString &path, const char *sql)
{
    // Finds sqlite3 on the PATH and runs one statement on the project file, given as the shell's
    // second argument; waits up to 60 s and prints its standard error when the exit code is not 0.
    // The ASSERTs only leave this helper, so a test goes on after a failure here.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(shell.isEmpty()) << "the sqlite3 shell is needed";
    QProcess process;
    process.start(shell, {path, QString::fromUtf8(sql)});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
}

// Names and texts written into the store by other tools: what an import of
// the export would refuse or change is named by the export, a page that the
// export cannot read by its name is refused.
TEST(CliExport, NamesWhatAnImportWouldRefuseOrChange)
{
    // Each case changes a two-page project with SQL on the objects or symbols table, then exports.
    // The export must exit as given with exactly one line on standard error holding the message;
    // when it succeeds, importing its output must exit as given. A page name that is not UTF-8
    // stops the export, which then must not have written a manifest.
    const struct {
        const char *what;
        const char *sql;
        int exportExit;
        const char *message; // on standard error of the export
        int importExit;      // of the export's import; -1: nothing exported
    } cases[] = {
        {"page name with a control character",
         "UPDATE objects SET name = 'B' || char(1) WHERE name = 'B'", 0,
         "initdat: warning: page 'B\\x01': a page name cannot contain control characters; an "
         "import of this export refuses it\n",
         1},
        {"page text that is not UTF-8",
         "UPDATE objects SET content = x'0000000100000000036162ff' WHERE name = 'B'", 0,
         "initdat: warning: page 'B': line 1 of its text holds bytes that are not UTF-8; the "
         "export writes U+FFFD in their place\n",
         0},
        {"symbol name that is not UTF-8",
         "INSERT INTO symbols(name, text) VALUES(CAST(x'53ff' AS TEXT), 'VB9')", 0,
         "initdat: warning: symbol 'S\xEF\xBF\xBD' is not a symbol name a page line can use "
         "(U+FFFD stands for bytes that are not UTF-8); an import of this export refuses it "
         "(rename or remove the symbol)\n",
         1},
        {"page name that is not UTF-8",
         "UPDATE objects SET name = CAST(x'42ff' AS TEXT) WHERE name = 'B'", 1,
         "cannot read page 'B\xEF\xBF\xBD': its name in the project is not UTF-8", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
        ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
        ASSERT_TRUE(project.addPage(QStringLiteral("B"), QStringLiteral("VB1 1")));
        runSql(project.path(), c.sql);
        const QString dir = project.dir() + QStringLiteral("/x");
        const CliResult exported = runCli({"export", project.path(), dir});
        EXPECT_EQ(exported.exitCode, c.exportExit);
        // Exactly one line, whether a warning or the error.
        EXPECT_EQ(exported.err.count('\n'), 1) << exported.err.constData();
        EXPECT_TRUE(exported.err.contains(c.message)) << exported.err.constData();
        if (c.importExit < 0) {
            EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/initdat-manifest.txt")));
            continue;
        }
        const CliResult imported =
            runCli({"import", dir, project.dir() + QStringLiteral("/copy.idp")});
        // The import refuses the control-character page name and the symbol name, and accepts the
        // text in which U+FFFD already stands for the bad bytes.
        EXPECT_EQ(imported.exitCode, c.importExit) << imported.err.constData();
    }
}

// Neither command writes over a file it reads: the project given to import
// as a file of the export, the project given to export inside the export.
TEST(CliExchange, NeverWritesOverAFileItReads)
{
    const ExportFixture good;
    // The import's target is one of the export's own files, a page file or symbols.csv; each is
    // refused with exit 1 and one error line.
    for (const QString &file : {good.file("DATA1"), QStringLiteral("symbols.csv")}) {
        const QString path = good.dir + '/' + file;
        const CliResult result = runCli({"import", good.dir, path});
        EXPECT_EQ(result.exitCode, 1) << file.toStdString();
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.err.contains("import does not write over a file it reads"))
            << result.err.constData();
    }
    // The export stays byte for byte as it was, so the refusal came before any write.
    EXPECT_EQ(readTree(good.dir), good.tree);

    // A project kept under a name of the export would be replaced with it.
    const QString inside = good.dir + QStringLiteral("/symbols.csv");
    // symbols.csv is swapped for a copy of the project, and that copy is then exported into the
    // directory holding it.
    ASSERT_TRUE(QFile::remove(inside));
    ASSERT_TRUE(QFile::copy(good.project.path(), inside));
    const Tree before = readTree(good.dir);
    const CliResult result = runCli({"export", inside, good.dir});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(result));
    EXPECT_TRUE(result.err.contains("export does not replace a file it reads"))
        << result.err.constData();
    // The refusal leaves every file, the project copy included, as it was.
    EXPECT_EQ(readTree(good.dir), before);
}

} // namespace
