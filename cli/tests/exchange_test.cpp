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
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Tree = QMap<QString, QByteArray>; // relative path -> bytes

Tree readTree(const QString &root)
{
    Tree tree;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return tree;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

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
    const CliResult result = runCli({"export", projectPath, "--stdout"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    return result.out;
}

QString fileOfPage(const Tree &tree, const QString &name)
{
    const QString manifest = QString::fromUtf8(tree.value(QStringLiteral("initdat-manifest.txt")));
    // The manifest writes a backslash and a quote in a name with a backslash.
    QString quoted = name;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    const QRegularExpression line(
        QStringLiteral("^page \"%1\" file \"([^\"]+)\"").arg(QRegularExpression::escape(quoted)),
        QRegularExpression::MultilineOption);
    return line.match(manifest).captured(1);
}

TEST(CliExport, RoundTripOverGeneratedProjects)
{
    int pagesSeen = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Rng rng(seed);
        bool usesSymbol = false;
        const GeneratedProject g = generate(rng, &usesSymbol);
        TempProject project;
        ASSERT_TRUE(fillProject(project, g));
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
        EXPECT_EQ(tree.size(), 3 + g.names.size());
        EXPECT_EQ(readTree(again), tree);
        EXPECT_EQ(readTree(second), tree);
        EXPECT_EQ(getPrjObjectChildren(copy, PrjInitDataPages), g.names);

        QByteArray original;
        QByteArray rebuilt;
        ASSERT_TRUE(compileBlock(project.path(), &original));
        ASSERT_TRUE(compileBlock(copy, &rebuilt));
        EXPECT_EQ(hexBytes(withoutStamp(rebuilt)), hexBytes(withoutStamp(original)));
        if (HasFailure())
            break;
    }
    EXPECT_GT(pagesSeen, 40);
}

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

    for (const QStringList &args : {QStringList{"export", project.path()},
                                    QStringList{"export", project.path(), dir, "--stdout"}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(isOneErrorLine(result));
    }
}

TEST(CliExport, PasswordIsKeptAsItsEncodedBytes)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("On"), QStringLiteral("VB0 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("Off"), QStringLiteral("VB1 1")));
    ASSERT_TRUE(project.addPage(QStringLiteral("None"), QStringLiteral("VB2 1")));
    ASSERT_TRUE(project.setPassword(QStringLiteral("On"), QStringLiteral("secret7")));
    ASSERT_TRUE(project.setPassword(QStringLiteral("Off"), QStringLiteral("ab"), false));
    const QByteArray text = exportText(project.path());
    EXPECT_FALSE(text.contains("secret")) << text.constData();
    EXPECT_FALSE(text.toUpper().contains("SECR")) << text.constData();

    const QByteArray on = encodePwdLen4("SECR").toHex();
    const QByteArray off = encodePwdLen4("AB  ").toHex();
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
    EXPECT_EQ(hexBytes(withoutStamp(rebuilt)), hexBytes(withoutStamp(original)));
    EXPECT_EQ(exportText(copy), text);
}

// Page names that no file system takes as they are, or that only differ in
// case, give valid, unique file names that depend on the name alone.
TEST(CliExport, HostilePageNames)
{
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
        ASSERT_TRUE(project.addPage(names[i], QStringLiteral("VB%1 %1").arg(i)))
            << names[i].toStdString();
    }
    const QString dir = project.dir() + QStringLiteral("/x");
    const CliResult exported = runCli({"export", project.path(), dir});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
    const Tree tree = readTree(dir);

    const QRegularExpression portable(
        QStringLiteral("^pages/[A-Za-z0-9_-]{1,32}-[0-9a-f]{16}\\.txt$"));
    QSet<QString> seen;
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QString file = fileOfPage(tree, names[i]);
        EXPECT_TRUE(portable.match(file).hasMatch()) << file.toStdString();
        EXPECT_FALSE(seen.contains(file.toLower())) << file.toStdString();
        seen.insert(file.toLower());
        EXPECT_EQ(tree.value(file), QStringLiteral("VB%1 %1").arg(i).toUtf8());
    }
    EXPECT_EQ(tree.size(), 3 + names.size());
    // A second export recognises every one of these files as its own.
    const CliResult again = runCli({"export", project.path(), dir});
    EXPECT_EQ(again.exitCode, 0) << again.err.constData();
    EXPECT_EQ(readTree(dir), tree);

    // The same name gives the same file in a project of other pages.
    TempProject other(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(other.addPage(QStringLiteral("first"), QString()));
    ASSERT_TRUE(other.addPage(names[3], QString()));
    const QString otherDir = other.dir() + QStringLiteral("/x");
    ASSERT_EQ(runCli({"export", other.path(), otherDir}).exitCode, 0);
    EXPECT_EQ(fileOfPage(readTree(otherDir), names[3]), fileOfPage(tree, names[3]));

    // The names come back exactly, in order.
    const QString copy = project.dir() + QStringLiteral("/copy.idp");
    const CliResult imported = runCli({"import", dir, copy});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.constData();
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

    ASSERT_EQ(runCli({"page", "set", project.path(), "A"}, "VB0 1\nVB1 7\nVB2 3").exitCode, 0);
    ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
    const Tree changed = readTree(dir);
    ASSERT_EQ(changed.keys(), before.keys());
    for (const QString &path : before.keys()) {
        if (path != fileOfPage(before, QStringLiteral("A"))) {
            EXPECT_EQ(changed.value(path), before.value(path)) << path.toStdString();
            continue;
        }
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
    EXPECT_FALSE(removed.contains(fileOfPage(before, QStringLiteral("B"))));
    EXPECT_EQ(removed.size(), before.size() - 1);
    EXPECT_EQ(removed.value("initdat-manifest.txt").count('\n'),
              before.value("initdat-manifest.txt").count('\n') - 1);
}

TEST(CliExport, RefusesADirectoryThatHoldsAnythingElse)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1")));
    const QString dir = project.dir() + QStringLiteral("/x");
    const struct {
        const char *what;
        std::function<void()> setup;
    } cases[] = {
        {"a file of the user", [&] { writeFile(dir + QStringLiteral("/notes.txt"), "mine"); }},
        {"an export's file name without a manifest",
         [&] { writeFile(dir + QStringLiteral("/symbols.csv"), "mine"); }},
        {"a directory inside an earlier export's pages",
         [&] {
             ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
             ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("pages/sub")));
         }},
        {"an editor's file among an earlier export's pages",
         [&] {
             ASSERT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
             writeFile(dir + QStringLiteral("/pages/.A.txt.swp"), "swap");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
        c.setup();
        const Tree before = readTree(dir);
        const CliResult result = runCli({"export", project.path(), dir});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_EQ(readTree(dir), before);
    }
    // A file where the directory should be is named as such and kept.
    const QString file = project.dir() + QStringLiteral("/plain.txt");
    writeFile(file, "mine");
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

    ExportFixture()
    {
        dir = project.dir() + QStringLiteral("/good");
        EXPECT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1\nSpeed 2")));
        EXPECT_TRUE(project.addPage(QStringLiteral("DATA2"), QStringLiteral("VB9 'x'")));
        EXPECT_TRUE(project.setPassword(QStringLiteral("DATA2"), QStringLiteral("AB12")));
        EXPECT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VB4")));
        EXPECT_EQ(runCli({"export", project.path(), dir}).exitCode, 0);
        tree = readTree(dir);
    }
    QString file(const char *page) const { return fileOfPage(tree, QLatin1String(page)); }
};

void appendTo(const QString &path, const QByteArray &bytes)
{
    writeFile(path, readFile(path) + bytes);
}

void replaceIn(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.contains(from)) << path.toStdString();
    writeFile(path, bytes.replace(from, to));
}

void copyTree(const Tree &tree, const QString &dir)
{
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dir + QLatin1Char('/') + it.key()).path()));
        writeFile(dir + QLatin1Char('/') + it.key(), it.value());
    }
}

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
    const QByteArray wrongCase = encodePwdLen4("ab12").toHex();
    return {
        {"page file missing", [=](const QString &d) { QFile::remove(d + '/' + page1); }, manifest,
         4},
        {"page file a symbolic link to a file outside the export",
         [=](const QString &d) {
             QFile::remove(d + '/' + page1);
             QDir().mkpath(d + QStringLiteral("/../outside"));
             writeFile(d + QStringLiteral("/../outside/page.txt"), "VB0 1\n");
             QFile::link(d + QStringLiteral("/../outside/page.txt"), d + '/' + page1);
         },
         manifest, 4},
        {"pages directory a symbolic link",
         [=](const QString &d) {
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
             appendTo(d + '/' + manifest, "page \"DATA1\" file \"pages/other.txt\"\n");
         },
         manifest, 6},
        {"one file for two pages where case is ignored",
         [=](const QString &d) {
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
    };
}

TEST(CliImport, ImportFaultsNameFileAndLineAndChangeNothing)
{
    const ExportFixture good;
    const std::vector<ImportFaultCase> cases = importFaultCases(good);

    // An existing project with other content, and a path with no project.
    TempProject target(QStringLiteral("LARGE"), QString());
    ASSERT_TRUE(target.addPage(QStringLiteral("OLD"), QStringLiteral("VB0 9")));
    ASSERT_TRUE(target.setSymbol(QStringLiteral("Old"), QStringLiteral("VB1")));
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
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
    }
    EXPECT_EQ(exportText(target.path()), targetBefore);
}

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
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(exportText(target.path()), exportText(good.project.path()));
    QString type;
    QString version;
    ASSERT_TRUE(getPrjPlcTypeVersion(target.path(), type, version));
    EXPECT_EQ(type, QStringLiteral("GENERIC"));
    EXPECT_EQ(version, QStringLiteral("100"));

    // Importing what the project already holds writes nothing: even the
    // block's time stamp stays.
    QByteArray before;
    QByteArray after;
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

struct SignalledImport {
    bool signalled = false; // false: every try finished before it was seen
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
    for (int attempt = 0; attempt < 5 && !result.signalled; ++attempt) {
        QFile::remove(projectPath);
        QProcess import;
        import.start(QStringLiteral(INITDAT_CLI_PATH), {"import", exported, projectPath});
        if (!import.waitForStarted())
            break;
        const QString tempPath =
            QStringLiteral("%1.importing-%2").arg(projectPath).arg(import.processId());
        const QStringList building = QStringList{tempPath} + prjSideFiles(tempPath);
        const auto started = [&building] {
            return std::any_of(building.begin(), building.end(),
                               [](const QString &path) { return QFileInfo::exists(path); });
        };
        while (!started() && !QFileInfo::exists(projectPath) && !import.waitForFinished(1)) {
        }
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
        EXPECT_EQ(entriesOf(place.path()).join(QLatin1String(", ")).toStdString(), "");
    }

    std::signal(SIGINT, SIG_IGN);
    const QTemporaryDir place;
    const SignalledImport ignored =
        importAndSignal(exported, place.path() + QStringLiteral("/new.idp"), SIGINT);
    std::signal(SIGINT, SIG_DFL);
    ASSERT_TRUE(ignored.signalled);
    EXPECT_EQ(ignored.status, QProcess::NormalExit);
    EXPECT_EQ(ignored.exitCode, 0);
    EXPECT_EQ(entriesOf(place.path()), QStringList{QStringLiteral("new.idp")});
}

} // namespace
