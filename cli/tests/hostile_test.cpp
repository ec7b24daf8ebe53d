// Hostile and careless command lines: every one either does what it says or
// fails with one clear line, and none changes the project without saying so.
#include "rawsqlite.h"
#include "testproject.h"

#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Everything a compile reads, and the stamp, as one comparable text.
QString projectState(const QString &path)
{
    QString state = QString::fromLatin1(getInitDataBlkDateTimeStamp(path).toHex()) + '\n';
    for (const QString &page : getPrjObjectChildren(path, PrjInitDataPages)) {
        QByteArray content;
        getPrjObjectChildContent(path, PrjInitDataPages, page, content);
        PrjObjectProperty property;
        property.getFromPrj(path, PrjInitDataPages, page);
        state += QStringLiteral("page %1 [%2] pwd=%3 on=%4\n")
                     .arg(page, QString::fromLatin1(content.toHex()), property.pwd())
                     .arg(property.pwdEnable());
    }
    for (const PrjSymbolEntry &symbol : getPrjGlobalSymbols(path))
        state +=
            QStringLiteral("symbol %1=%2 (%3)\n").arg(symbol.name, symbol.text, symbol.comment);
    return state;
}

// Raw SQL on a project file, for states that the store no longer lets a
// caller create (projects made before a refusal, or by a newer version).
void runSql(const QString &path, const char *sql)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(shell.isEmpty()) << "the sqlite3 shell is needed";
    QProcess process;
    process.start(shell, {path, QString::fromUtf8(sql)});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
}

// A block compiled from a project whose PLC has `vSize` bytes of V memory
// and which assigns its last byte.
QByteArray blockForPlcOfSize(int vSize)
{
    TempProject source(QStringLiteral("GENERIC"), QString::number(vSize));
    EXPECT_TRUE(source.addPage(QStringLiteral("BIG"), QStringLiteral("VB%1 7").arg(vSize - 1)));
    const QString blockPath = source.dir() + QStringLiteral("/big.blk");
    EXPECT_EQ(runCli({"compile", source.path(), "-o", blockPath}).exitCode, 0);
    return readFile(blockPath);
}

enum class Project { Unchanged, Changed };

struct HostileCase {
    const char *what;
    // Arguments; "%P" is the project path, "%D" its directory.
    QStringList arguments;
    QByteArray input;
    int exitCode;
    // Must appear on standard error.
    const char *message;
    Project project;
    // Prepares the project (directory) before the command; may be empty.
    std::function<void(TempProject &)> setUp;
    // Files ("%P", "%D/name") whose bytes must be the same after the command
    // (compared by hash), and files that must not exist after it.
    QStringList kept = {};
    QStringList absent = {};
};

QString expand(QString argument, const TempProject &project)
{
    return argument.replace(QLatin1String("%P"), project.path())
        .replace(QLatin1String("%D"), project.dir());
}

QStringList expand(const QStringList &arguments, const TempProject &project)
{
    QStringList expanded;
    for (const QString &argument : arguments)
        expanded.append(expand(argument, project));
    return expanded;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// How a case's command is run: as it is, or with its address space limited.
enum class Run { Plain, Limited };

// Built with AddressSanitizer, a process cannot start under a small
// RLIMIT_AS (its shadow memory alone is far larger).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

CliResult runCommand(const QStringList &arguments, const QByteArray &input, Run run)
{
    if (run == Run::Plain || kAddressSanitizer)
        return runCli(arguments, input);
    // 4 GB of address space: far more than any input initdat accepts needs,
    // far less than the 2 GiB reads and copies of an unbounded read.
    return runThroughShell(QStringLiteral("ulimit -v 4000000 && exec \"$0\" \"$@\""), arguments);
}

// Runs one case on a fresh project holding the page DATA1.
void runCase(const HostileCase &c, Run run = Run::Plain)
{
    SCOPED_TRACE(c.what);
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1")));
    if (c.setUp)
        c.setUp(project);
    const QString before = projectState(project.path());
    QStringList kept = expand(c.kept, project);
    if (c.project == Project::Unchanged && !kept.contains(project.path()))
        kept.append(project.path());
    QList<QByteArray> hashes;
    for (const QString &path : kept)
        hashes.append(fileHash(path));

    QElapsedTimer timer;
    timer.start();
    const CliResult result = runCommand(expand(c.arguments, project), c.input, run);
    // A refusal comes at once, not after reading or compiling much.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.constData();
    EXPECT_TRUE(result.err.contains(c.message)) << result.err.constData();
    if (c.exitCode != 0) {
        EXPECT_TRUE(isOneErrorLine(result));
    } else if (qstrlen(c.message) == 0) {
        EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
    }
    if (c.project == Project::Unchanged) {
        EXPECT_EQ(projectState(project.path()), before);
    } else {
        EXPECT_NE(projectState(project.path()), before);
    }
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ(fileHash(kept.at(i)), hashes.at(i)) << kept.at(i).toStdString() << " changed";
    for (const QString &path : expand(c.absent, project))
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString() << " exists";
}

std::function<void(TempProject &)> fileInProject(const char *name, const QByteArray &bytes)
{
    return [=](TempProject &p) { writeFile(p.dir() + '/' + QLatin1String(name), bytes); };
}

void fillTo128Pages(TempProject &p)
{
    for (int i = 1; i < 128; ++i)
        ASSERT_TRUE(p.addPage(QStringLiteral("P%1").arg(i), QString()));
}

void addAddressSymbolAsOlderVersionsDid(TempProject &p)
{
    runSql(p.path(), "INSERT INTO symbols(name, text) VALUES('VB7', 'VW100')");
}

void markAsNewerFormat(TempProject &p)
{
    runSql(p.path(), "UPDATE meta SET value = 'initdat-project-2' WHERE key = 'format'");
}

// A block compiled from the fresh project, as NAME in its directory.
std::function<void(TempProject &)> compiledBlock(const char *name)
{
    return [=](TempProject &p) {
        const QString path = p.dir() + '/' + QLatin1String(name);
        ASSERT_EQ(runCli({"compile", p.path(), "-o", path}).exitCode, 0);
        ASSERT_TRUE(QFile::remove(p.dir() + QStringLiteral("/usevinidb.dat")));
    };
}

// NAME in the project's directory as a symbolic or hard link to the project.
std::function<void(TempProject &)> linkToProject(const char *name, bool symbolic)
{
    return [=](TempProject &p) {
        const QByteArray from = QFile::encodeName(p.dir() + '/' + QLatin1String(name));
        const QByteArray to = QFile::encodeName(p.path());
        ASSERT_EQ(symbolic ? ::symlink(to.constData(), from.constData())
                           : ::link(to.constData(), from.constData()),
                  0);
    };
}

// A schema trigger that replaces every saved page text by "VB0 7".
void addRewritingTrigger(TempProject &p)
{
    runSql(p.path(), "CREATE TRIGGER rewrite AFTER UPDATE ON objects BEGIN UPDATE objects SET "
                     "content = x'0000000100000000055642302037' WHERE id = new.id; END;");
}

void addForeignSqliteFile(TempProject &p)
{
    runSql(p.dir() + QStringLiteral("/other.db"), "CREATE TABLE t(x)");
}

void addTruncatedProjectCopy(TempProject &p)
{
    writeFile(p.dir() + QStringLiteral("/trunc.idp"), readFile(p.path()).left(3000));
}

void addProjectCopyNamedAsUsedAddressFile(TempProject &p)
{
    ASSERT_TRUE(QFile::copy(p.path(), p.dir() + QStringLiteral("/usevinidb.dat")));
}

const auto U = Project::Unchanged;
const auto C = Project::Changed;

TEST(CliHostile, RefusesOrSaysWhatItDoes)
{
    const QByteArray bigBlock = blockForPlcOfSize(300);
    ASSERT_FALSE(bigBlock.isEmpty());
    const QByteArray longLine = QByteArray(5000, 'a') + '\n';
    const char *wrongHeader = "expected the header line name,text or name,text,comment";
    const char *badPassword = "at most 4 characters, each a printable ASCII";
    const QByteArray anyProject = readFile(TempProject().path());
    ASSERT_FALSE(anyProject.isEmpty());
    // clang-format off
    const HostileCase cases[] = {
        // Decompiling nothing would delete every page.
        {"empty block file", {"decompile", "%P", "%D/empty.blk"}, {}, 1,
         "empty.blk: the block is empty", U, fileInProject("empty.blk", {})},
        {"empty standard input", {"decompile", "%P", "-"}, {}, 1,
         "standard input: the block is empty", U, {}},
        {"/dev/null", {"decompile", "%P", "/dev/null"}, {}, 1, "/dev/null: the block is empty", U, {}},
        // A block for a larger PLC leaves pages that never compile here.
        {"block for a larger PLC", {"decompile", "%P", "%D/big.blk"}, {}, 1,
         "V image has 300 bytes, but the project's PLC GENERIC 100 has 100 bytes", U,
         fileInProject("big.blk", bigBlock)},
        {"block for a larger PLC, '%' in its name", {"decompile", "%P", "%D/big%1.blk"}, {}, 1,
         "big%1.blk: the block's V image has 300 bytes", U, fileInProject("big%1.blk", bigBlock)},
        {"block for a larger PLC, forced", {"decompile", "--force", "%P", "%D/big.blk"}, {}, 0, "",
         C, fileInProject("big.blk", bigBlock)},
        // Symbols that would take over an address.
        {"address-form symbol", {"symbol", "set", "%P", "VB7", "VW100"}, {}, 1,
         "\"VB7\" has the form of a V address", U, {}},
        {"address-form symbol, mixed case", {"symbol", "set", "%P", "vW12", "1"}, {}, 1,
         "\"vW12\" has the form of a V address", U, {}},
        {"address-form symbol imported", {"symbol", "import", "%P", "-"},
         "name,text\nSpeed,VW4\nVd0,VW8\n", 1, "standard input:3: 'Vd0' has the form of a V address",
         U, {}},
        {"symbol like an address but longer", {"symbol", "set", "%P", "VB7x", "VW10"}, {}, 0, "", C,
         {}},
        {"symbol defined twice, '%' in the file name", {"symbol", "import", "%P", "%D/s%1.csv"}, {},
         1, "s%1.csv:3: symbol 'A' is already defined on line 2", U,
         fileInProject("s%1.csv", "name,text\nA,1\nA,2\n")},
        {"wrong header, '%' in the file name", {"symbol", "import", "%P", "%D/s%1.csv"}, {}, 1,
         "s%1.csv:1: expected the header line", U, fileInProject("s%1.csv", "nom,texte\nA,1\n")},
        // The CSV header decides the columns.
        {"swapped columns", {"symbol", "import", "%P", "-"}, "text,name,comment\nVW4,Speed,\n", 1,
         wrongHeader, U, {}},
        {"no header", {"symbol", "import", "%P", "-"}, "Speed,VW4\nLimit,100\n", 1, wrongHeader, U,
         {}},
        {"header in capitals with blanks", {"symbol", "import", "%P", "-"},
         " Name , TEXT \nSpeed,VW4\n", 0, "", C, {}},
        // Passwords that could not come back as given.
        {"password of 5 characters", {"page", "password", "%P", "DATA1"}, "abcde\n", 1, badPassword,
         U, {}},
        {"password outside ASCII", {"page", "password", "%P", "DATA1"}, "\xe2\x82\xac\n", 1,
         badPassword, U, {}},
        {"password line over 4096 bytes", {"page", "password", "%P", "DATA1"}, longLine, 1,
         "longer than 4096 bytes", U, {}},
        {"password of 4 characters", {"page", "password", "%P", "DATA1"}, "ab1 \n", 0, "", C, {}},
        // Names and the page limit.
        {"blank page name", {"page", "add", "%P", "   ", "-"}, "VB1 1", 1,
         "a page name cannot be only blanks", U, {}},
        {"empty page name", {"page", "add", "%P", "", "-"}, "VB1 1", 1,
         "a page name cannot be empty", U, {}},
        {"129th page", {"page", "add", "%P", "EXTRA", "-"}, "VB1 1", 1, "already has 128 pages", U,
         fillTo128Pages},
        // Messages that must name the real cause (this version reads nothing
        // of a newer project, so "unchanged" holds trivially there).
        {"project of a newer format", {"page", "list", "%P"}, {}, 1,
         "in format \"initdat-project-2\", which this version of initdat cannot read", U,
         markAsNewerFormat},
        {"symbol text no page can use", {"symbol", "set", "%P", "Speed", "fast"}, {}, 0,
         "warning: symbol 'Speed': 'fast' is neither a V address", C, {}},
        {"address-form symbol of an older project", {"info", "%P"}, {}, 0,
         "warning: symbol 'VB7' has the form of a V address", U, addAddressSymbolAsOlderVersionsDid},
        {"address-form symbol of an older project exported", {"export", "%P", "--stdout"}, {}, 0,
         "warning: symbol 'VB7' has the form of a V address; an import of this export refuses it",
         U, addAddressSymbolAsOlderVersionsDid},
        // No command writes over a file it reads, whatever the name or link.
        {"HTML map over the project", {"map", "%P", "--html", "%P"}, {}, 1,
         "project.idp: the HTML map would overwrite its own input", U, {}, {"%P"}},
        {"HTML map over the block it shows", {"map", "%D/p.blk", "--html", "%D/p.blk"}, {}, 1,
         "p.blk: the HTML map would overwrite its own input", U, compiledBlock("p.blk"),
         {"%D/p.blk"}},
        {"HTML map over a symbolic link to the project", {"map", "%P", "--html", "%D/l.html"}, {},
         1, "l.html: the HTML map would overwrite its own input", U,
         linkToProject("l.html", true), {"%P"}},
        {"HTML map over a hard link to the project", {"map", "%P", "--html", "%D/h.html"}, {}, 1,
         "h.html: the HTML map would overwrite its own input", U,
         linkToProject("h.html", false), {"%P"}},
        {"block over a symbolic link to the project", {"compile", "%P", "-o", "%D/l.blk"}, {}, 1,
         "l.blk: the block would overwrite the project", U, linkToProject("l.blk", true),
         {"%P"}, {"%D/usevinidb.dat"}},
        {"used-address file as a link to the project", {"compile", "%P"}, {}, 1,
         "usevinidb.dat: the used-address file would overwrite the project", U,
         linkToProject("usevinidb.dat", true), {"%P"}, {"%D/project.blk"}},
        {"project named as the used-address file", {"compile", "%D/usevinidb.dat"}, {}, 1,
         "usevinidb.dat: the used-address file would overwrite the project", U,
         addProjectCopyNamedAsUsedAddressFile, {"%D/usevinidb.dat"}, {"%D/usevinidb.blk"}},
        {"decompile of the project into itself", {"decompile", "%P", "%P"}, {}, 1,
         "project.idp: the block file is the project itself; the project is left unchanged", U, {},
         {"%P"}},
        {"decompile of a hard link to the project", {"decompile", "%P", "%D/h.blk"}, {}, 1,
         "h.blk: the block file is the project itself", U, linkToProject("h.blk", false),
         {"%P"}},
        // A block file is never larger than a block can be; one byte more is
        // refused unread, one at the limit is read and judged.
        {"block one byte over the limit", {"dump", "%D/big.blk"}, {}, 1,
         "big.blk: more than 1114484 bytes, larger than any block can be", U,
         fileInProject("big.blk", QByteArray(1114485, '\0'))},
        {"block at the limit", {"map", "%D/cap.blk"}, {}, 1,
         "cap.blk: block offset 8: block length 0 does not match the block size 1114484", U,
         fileInProject("cap.blk", QByteArray(1114484, '\0'))},
        {"page file one byte over the limit", {"page", "set", "%P", "DATA1", "%D/big.txt"}, {}, 1,
         "big.txt: more than 16777216 bytes, larger than initdat reads from one file", U,
         fileInProject("big.txt", QByteArray(16777217, 'a'))},
        // A project file that does not open is named as one, with the reason.
        {"map of an SQLite file that is no project", {"map", "%D/other.db"}, {}, 1,
         "other.db is not a project (it holds a table \"t\", which no initdat project has)", U,
         addForeignSqliteFile, {"%D/other.db"}},
        {"diff of a truncated project", {"diff", "%D/trunc.idp", "%P"}, {}, 2,
         "trunc.idp is not a readable project (damaged: database disk image is malformed)", U,
         addTruncatedProjectCopy, {"%D/trunc.idp"}},
        {"map of a project on standard input", {"map", "-"}, anyProject, 1,
         "standard input: holds a project file; a project is read only from its own path", U, {}},
        // An empty file is no block: a diff-based check must not pass it.
        {"map of an empty block", {"map", "%D/empty.blk"}, {}, 1,
         "empty.blk: the block is empty (0 bytes)", U, fileInProject("empty.blk", {})},
        {"diff of two empty blocks", {"diff", "%D/empty.blk", "%D/empty.blk"}, {}, 2,
         "empty.blk: the block is empty (0 bytes)", U, fileInProject("empty.blk", {})},
        {"diff of an empty standard input and a block", {"diff", "-", "%D/p.blk"}, {}, 2,
         "standard input: the block is empty (0 bytes)", U, compiledBlock("p.blk")},
        // A schema trigger from elsewhere would rewrite every saved page.
        {"page set on a project with a foreign trigger", {"page", "set", "%P", "DATA1", "-"},
         "VB0 9", 1, "project.idp is not a project (it holds a trigger \"rewrite\", which no "
         "initdat project has)", U, addRewritingTrigger, {"%P"}},
        {"compile of a project with a foreign trigger", {"compile", "%P"}, {}, 1,
         "it holds a trigger \"rewrite\"", U, addRewritingTrigger, {"%P"},
         {"%D/project.blk", "%D/usevinidb.dat"}},
        // The form a PLC type needs.
        {"check with GENERIC and no size", {"check", "--plc", "GENERIC", "-"}, "VB0 1", 2,
         "check: GENERIC needs a version, its V memory size in bytes: --plc GENERIC:65536", U, {}},
    };
    // clang-format on
    for (const HostileCase &c : cases)
        runCase(c);
}

// Endless inputs end in one line within the size limits, also when the
// address space is limited to 4 GB.
TEST(CliHostile, EndlessInputIsRefusedWithinTheLimit)
{
    const char *pageLimit = "/dev/zero: more than 16777216 bytes, larger than initdat reads "
                            "from one file";
    const char *blockLimit = "/dev/zero: more than 1114484 bytes, larger than any block can be";
    // clang-format off
    const HostileCase cases[] = {
        {"check", {"check", "/dev/zero"}, {}, 1, pageLimit, U, {}},
        {"check --symbols", {"check", "--symbols", "/dev/zero", "%D/p.txt"}, {}, 1, pageLimit, U,
         fileInProject("p.txt", "VB0 1")},
        {"page set", {"page", "set", "%P", "DATA1", "/dev/zero"}, {}, 1, pageLimit, U, {}, {"%P"}},
        {"symbol import", {"symbol", "import", "%P", "/dev/zero"}, {}, 1, pageLimit, U, {},
         {"%P"}},
        {"dump", {"dump", "/dev/zero"}, {}, 1, blockLimit, U, {}},
        {"map", {"map", "/dev/zero"}, {}, 1, blockLimit, U, {}},
        {"diff", {"diff", "%D/p.blk", "/dev/zero"}, {}, 2, blockLimit, U, compiledBlock("p.blk")},
        {"decompile", {"decompile", "%P", "/dev/zero"}, {}, 1, blockLimit, U, {}, {"%P"}},
    };
    // clang-format on
    for (const HostileCase &c : cases)
        runCase(c, Run::Limited);
}

// A project that another process holds is busy, not a damaged block.
TEST(CliHostile, MapOfAHeldProjectSaysItIsBusy)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("DATA1"), QStringLiteral("VB0 1")));
    RawSqlite other;
    ASSERT_TRUE(other.isValid() && other.open(project.path()));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    const CliResult map = runCli({"map", project.path()});
    EXPECT_EQ(map.exitCode, 1);
    EXPECT_EQ(map.err,
              ("initdat: " + project.path() + ": project is busy (locked by another process)\n")
                  .toUtf8());
    EXPECT_TRUE(map.out.isEmpty());
    ASSERT_TRUE(other.exec("ROLLBACK"));
}

TEST(CliHostile, ArgumentThatIsNotUtf8IsRefused)
{
    TempProject project;
    const QString before = projectState(project.path());
    const CliResult result = runThroughShell(
        QStringLiteral("printf 'VB0 1' | \"$0\" page add \"$1\" \"$(printf 'A\\377B')\""),
        {project.path()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, QByteArray("initdat: argument 4 is not valid UTF-8: A%FFB (names and "
                                     "texts are UTF-8)\n"));
    EXPECT_EQ(projectState(project.path()), before);
}

// A full disk shows only when the written bytes are flushed; a file size
// limit of 0 fails the same way.
TEST(CliHostile, BlockThatCannotBeWrittenIsReported)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB3 1")));
    const QString blockPath = project.dir() + QStringLiteral("/limited.blk");
    const CliResult result = runThroughShell(
        QStringLiteral("ulimit -f 0 && trap '' XFSZ && exec \"$0\" compile \"$1\" -o \"$2\""),
        {project.path(), blockPath});
    EXPECT_EQ(result.exitCode, 1);
    // No summary on standard output claims a block that is not there; the
    // compile's messages come before the reason on standard error.
    EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
    EXPECT_TRUE(result.err.contains(
        "Block Size = 4 (bytes), 0 errors.\ninitdat: " +
        (blockPath + QStringLiteral(": cannot write the block: File too large")).toUtf8()))
        << result.err.constData();
    EXPECT_TRUE(result.err.contains("the used-address file was not written: it has 0 bytes "
                                    "instead of 4"))
        << result.err.constData();
    EXPECT_FALSE(QFile::exists(blockPath));
}

TEST(CliHostile, CompileFailureGoesToStandardError)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1\nVB0 x\nVB200 1")));
    const CliResult failed = runCli({"compile", project.path()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.isEmpty()) << failed.out.constData();
    EXPECT_EQ(QString::fromUtf8(failed.err),
              QStringLiteral("Init V Data Page A:line 2,ERROR 2779:Undefined global symbol.\n"
                             "Init V Data Page A:line 3,ERROR 2771:The address is not "
                             "valid for the PLC type selected.\n"
                             "Block Size = 0 (bytes), 2 errors.\n"));
}

TEST(CliHostile, UnwritableUsedAddressFileIsWarnedAbout)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB3 1")));
    const QString usedPath = project.dir() + QStringLiteral("/usevinidb.dat");
    ASSERT_TRUE(QDir(project.dir()).mkdir(QStringLiteral("usevinidb.dat")));
    const CliResult blocked = runCli({"compile", project.path()});
    EXPECT_EQ(blocked.exitCode, 0);
    EXPECT_EQ(blocked.out, QByteArray("Block Size = 4 (bytes), 0 errors.\n"));
    EXPECT_EQ(blocked.err, (QStringLiteral("initdat: warning: %1: the used-address file was not "
                                           "written: a directory or other non-file is in its "
                                           "place\n")
                                .arg(usedPath)
                                .toUtf8()));
    EXPECT_FALSE(readFile(project.dir() + QStringLiteral("/project.blk")).isEmpty());

    // Written twice in a row, the file is fine both times and nothing is said.
    ASSERT_TRUE(QDir(project.dir()).rmdir(QStringLiteral("usevinidb.dat")));
    for (int i = 0; i < 2; ++i) {
        const CliResult written = runCli({"compile", project.path()});
        EXPECT_EQ(written.exitCode, 0);
        EXPECT_TRUE(written.err.isEmpty()) << written.err.constData();
        EXPECT_EQ(hexBytes(readFile(usedPath)), QStringLiteral("00 00 00 01"));
    }
}

// A project whose page record is damaged is reported in the form asked for,
// with the notice the list form prints, and nothing is written.
TEST(CliHostile, DamagedPageRecordInEveryReportForm)
{
    TempProject project(QStringLiteral("GENERIC"), QStringLiteral("100"));
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB1 1")));
    runSql(project.path(), "UPDATE objects SET content = x'01' WHERE name = 'A'");
    const QByteArray notice("Project file does not exist or is destroyed and process aborts.");
    const QByteArray reason = project.path().toUtf8() + ": the record of page 'A' is damaged";

    const CliResult list = runCli({"compile", project.path()});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_TRUE(list.out.isEmpty()) << list.out.constData();
    EXPECT_EQ(list.err, notice + "\ninitdat: " + reason + '\n');
    const CliResult gcc = runCli({"compile", project.path(), "--format", "gcc"});
    EXPECT_EQ(gcc.exitCode, 1);
    EXPECT_TRUE(gcc.out.isEmpty()) << gcc.out.constData();
    EXPECT_EQ(gcc.err, "initdat: " + notice + "\ninitdat: " + reason + '\n');
    const CliResult json = runCli({"compile", project.path(), "--format", "json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.err, "initdat: " + reason + '\n');
    EXPECT_TRUE(
        json.out.contains("\"notices\": [\n    \"" + notice + "\",\n    \"" + reason + "\"\n  ]"))
        << json.out.constData();
    EXPECT_TRUE(json.out.contains("\"success\": false")) << json.out.constData();
    EXPECT_FALSE(QFileInfo::exists(project.dir() + QStringLiteral("/project.blk")));
    EXPECT_FALSE(QFileInfo::exists(project.dir() + QStringLiteral("/usevinidb.dat")));

    // A project the store cannot read: its reason follows the notice.
    runSql(project.path(), "DROP TABLE objects");
    for (const char *format : {"list", "gcc", "json"}) {
        SCOPED_TRACE(format);
        const CliResult broken = runCli({"compile", project.path(), "--format", format});
        EXPECT_EQ(broken.exitCode, 1);
        EXPECT_TRUE(broken.err.endsWith(": no such table: objects\n")) << broken.err.constData();
        EXPECT_EQ(broken.err.count('\n'), qstrcmp(format, "json") == 0 ? 1 : 2)
            << broken.err.constData();
    }
}

} // namespace
