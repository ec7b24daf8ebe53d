// initdat new and info end to end, and how every command reports a project
// that is missing or no project at all.
#include "testproject.h"

#include <plctypes.h>
#include <prjproject.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// new with an explicit type and version succeeds silently. The file is then read back as a project
// with the type and version it was given.
TEST(CliNew, CreatesProjectOfTheGivenType)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/plant.idp");
    const CliResult result = runCli({"new", path, "--plc", "GENERIC", "--plc-version", "300"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.isEmpty());
    ASSERT_TRUE(isPrjProject(path));
    QString type;
    QString version;
    ASSERT_TRUE(getPrjPlcTypeVersion(path, type, version));
    EXPECT_EQ(type, QStringLiteral("GENERIC"));
    EXPECT_EQ(version, QStringLiteral("300"));
}

TEST(CliNew, BuiltInTypeNeedsNoVersion)
{
    const QStringList types = knownPlcTypes();
    ASSERT_FALSE(types.isEmpty());
    // Takes the first known type unless it is GENERIC, in which case it takes the last, and
    // creates a project with --plc alone, without --plc-version.
    const QString builtIn =
        types.first() == QLatin1String("GENERIC") ? types.last() : types.first();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.idp");
    const CliResult result = runCli({"new", path, "--plc", builtIn});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_TRUE(isPrjProject(path));
}

TEST(CliNew, RefusesExistingFileAndLeavesItAlone)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/notes.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A file that is not a project must come out of the refused command exactly as it was,
        // byte for byte.
        file.write("keep me");
    }
    const CliResult result = runCli({"new", path, "--plc", "GENERIC", "--plc-version", "10"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(result));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));

    // An existing project is refused too. It must keep its exact bytes, compared with a copy read
    // before the command ran.
    TempProject project;
    const QByteArray before = [&] {
        QFile f(project.path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(runCli({"new", project.path(), "--plc", "GENERIC", "--plc-version", "10"}).exitCode,
              1);
    QFile again(project.path());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
}

// The reason names the path once, and no empty path is put in front of it.
TEST(CliNew, UncreatableProjectIsNamedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/missing/a.idp");
    // The parent directory does not exist, so creation fails, and the error text must contain the
    // path exactly once.
    const CliResult missingDir = runCli({"new", path, "--plc", "BASIC"});
    EXPECT_EQ(missingDir.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(missingDir));
    EXPECT_EQ(missingDir.err.count(path.toUtf8()), 1) << missingDir.err.constData();
    // An empty path gives exactly this message and exit code 1.
    const CliResult emptyPath = runCli({"new", "", "--plc", "BASIC"});
    EXPECT_EQ(emptyPath.exitCode, 1);
    EXPECT_EQ(emptyPath.err, QByteArray("initdat: no project path given\n"));
}

TEST(CliNew, RefusesTypeWithoutVMemory)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.idp");
    // Three ways to leave the V memory size unknown: a type that does not exist, GENERIC with no
    // version, and a version that is not a number. Each must fail with one error line and leave no
    // file at the path.
    const QStringList cases[] = {
        {"--plc", "NO_SUCH_PLC"},
        {"--plc", "GENERIC"},
        {"--plc", "GENERIC", "--plc-version", "lots"},
    };
    for (const QStringList &options : cases) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const CliResult result = runCli(QStringList{"new", path} + options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(CliInfo, DescribesTypePagesPasswordsAndSymbols)
{
    // For GENERIC the version gives the V memory size: 512 leads to "V memory: 512 bytes" below.
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("512"));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1")));
    // A page with a non-ASCII name and empty content. It gets the password next, so it is listed
    // again after the password count.
    ASSERT_TRUE(project.addPage(QStringLiteral("Zone Ä"), QString()));
    ASSERT_TRUE(project.setPassword(QStringLiteral("Zone Ä"), QStringLiteral("hush"), true));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Speed"), QStringLiteral("VW4")));
    ASSERT_TRUE(project.setSymbol(QStringLiteral("Limit"), QStringLiteral("100")));

    const CliResult result = runCli({"info", project.path()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.isEmpty());
    // Pages are listed in the order they were added. Password-protected pages are listed again
    // after their count.
    EXPECT_EQ(QString::fromUtf8(result.out), QStringLiteral("PLC type: GENERIC\n"
                                                            "PLC version: 512\n"
                                                            "V memory: 512 bytes\n"
                                                            "Symbols: 2\n"
                                                            "Pages: 2\n"
                                                            "DATA1\n"
                                                            "Zone Ä\n"
                                                            "Pages with a password: 1\n"
                                                            "Zone Ä\n"));
    // The password itself never appears in the output.
    EXPECT_FALSE(result.out.contains("hush"));
}

// Names from a project made elsewhere may hold line breaks and other control
// characters: the text form escapes them so that each name stays one line;
// the JSON form gives them as stored.
TEST(CliInfo, ControlCharactersInNamesAreEscaped)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("8"));
    const QString name = QStringLiteral("A\nB\tC\rD\\n\x01\x7f") + QChar(0x85) + QChar(0x2028) +
                         QStringLiteral("\u00c4");
    // The name is inserted straight into the store, the way a project made elsewhere could hold
    // it.
    ASSERT_TRUE(insertPrjObjectChild(project.path(), PrjInitDataPages, name));
    ASSERT_TRUE(project.setPassword(name, QStringLiteral("pw"), true));
    const CliResult text = runCli({"info", project.path()});
    EXPECT_EQ(text.exitCode, 0) << text.err.constData();
    const QByteArray escaped("A\\nB\\tC\\rD\\\\n\\x01\\x7f\\x85\\u2028\xc3\x84");
    EXPECT_TRUE(
        text.out.endsWith("Pages: 1\n" + escaped + "\nPages with a password: 1\n" + escaped + '\n'))
        << text.out.constData();
    const CliResult json = runCli({"info", "--json", project.path()});
    EXPECT_EQ(json.exitCode, 0) << json.err.constData();
    EXPECT_TRUE(json.out.contains("\"A\\nB\\tC\\rD\\\\n\\u0001")) << json.out.constData();
}

TEST(CliInfo, EmptyProject)
{
    // An empty project still prints every count, each of them zero, and no name lines.
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("8"));
    const CliResult result = runCli({"info", project.path()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, QByteArray("PLC type: GENERIC\nPLC version: 8\nV memory: 8 bytes\n"
                                     "Symbols: 0\nPages: 0\nPages with a password: 0\n"));
}

// Every command that works on a project fails with one line and exit code 1
// when the path is missing or is some other file, and creates nothing.
TEST(CliProject, MissingOrForeignProject)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/missing.idp");
    const QString foreign = dir.path() + QStringLiteral("/foreign.idp");
    const QString pageFile = dir.path() + QStringLiteral("/page.txt");
    const QString blockFile = dir.path() + QStringLiteral("/some.blk");
    // The page and block files exist, so only the project argument can be at fault; foreign.idp
    // holds page text rather than a project.
    for (const QString &path : {foreign, pageFile, blockFile}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("VB0 1\n");
    }
    for (const QString &project : {missing, foreign}) {
        const QStringList commands[] = {
            {"info", project},
            {"page", "list", project},
            {"page", "add", project, "P", pageFile},
            {"page", "set", project, "P", pageFile},
            {"page", "get", project, "P"},
            {"page", "rm", project, "P"},
            {"page", "password", project, "P", "--off"},
            {"symbol", "set", project, "S", "1"},
            {"symbol", "rm", project, "S"},
            {"symbol", "list", project},
            {"symbol", "import", project, pageFile},
            {"compile", project},
            {"decompile", project, blockFile},
        };
        // Each command must fail with exit code 1 and a single error line that names the project
        // exactly once, and print nothing on standard output.
        for (const QStringList &args : commands) {
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const CliResult result = runCli(args, "secret\n");
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(isOneErrorLine(result));
            EXPECT_TRUE(result.err.contains(project.toUtf8())) << result.err.constData();
            // Named once: the store's reason already starts with the path.
            EXPECT_EQ(result.err.count(project.toUtf8()), 1) << result.err.constData();
            EXPECT_TRUE(result.out.isEmpty());
        }
    }
    // No project file appears at the missing path, and no block named after either project is
    // written.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/missing.blk")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/foreign.blk")));
}

} // namespace
