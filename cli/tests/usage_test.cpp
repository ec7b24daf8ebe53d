// The command-line host's dispatch: help, version and usage errors (exit 2).
#include "testproject.h"

#include <gtest/gtest.h>

namespace {

// Splits a space-separated literal into separate arguments and drops empty pieces, so "page get"
// becomes two argv entries. Lines that must contain the project path are written as brace lists
// instead.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Each case has a wrong shape: an unknown command or option, a group with no subcommand, too few
// or too many operands, or an option left at the end of the line. Each must exit with 2, print
// exactly one error line and write nothing on stdout.
TEST(CliUsage, UsageErrorsExitTwoWithOneLine)
{
    // A valid project on disk means a case can fail only because of its argument shape, not
    // because the file is missing.
    TempProject project;
    ASSERT_TRUE(project.isValid());
    const QString p = project.path();
    // Each brace pair in the table is one complete command line.
    const struct {
        QStringList args;
    } cases[] = {
        {words("bogus")},
        {words("--frob")},
        {words("page")},
        {words("page frob")},
        {words("symbol")},
        {words("symbol frob x")},
        {words("info")},
        {{"info", p, "extra"}},
        {{"info", "--frob", p}},
        {{"new", p + ".new"}},
        {{"new", "--plc"}},
        {{"page", "list"}},
        {{"page", "add", p}},
        {{"page", "set", p}},
        {{"page", "get", p, "A", "B"}},
        {{"page", "rm", p}},
        {{"page", "password", p}},
        {{"page", "password", p, "A", "--of"}},
        {{"symbol", "set", p, "A"}},
        {{"symbol", "set", p, "A", "1", "--comment"}},
        {{"symbol", "rm", p}},
        {{"symbol", "list"}},
        {{"symbol", "import", p}},
        {{"compile"}},
        {{"compile", p, "-o"}},
        {{"compile", p, "x.blk"}},
        {{"decompile", p}},
        {{"export", p}},
        {{"export", p, "dir", "--stdout"}},
        {{"import", "dir"}},
        {{"import", "dir", p, "extra"}},
    };
    for (const auto &c : cases) {
        // The joined command line is added to every failure message, so a failing case can be told
        // apart from the others in the loop.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliResult result = runCli(c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(isOneErrorLine(result));
        EXPECT_TRUE(result.out.isEmpty());
    }
    // None of them touched the project.
    EXPECT_TRUE(project.pages().isEmpty());
}

// With no arguments at all, the main usage goes to stderr with exit 2. An explicit --help sends
// the same opening line to stdout with exit 0.
TEST(CliUsage, NoArgumentsPrintsHelpOnStderr)
{
    const CliResult result = runCli({});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.startsWith("Usage: initdat COMMAND"));
}

TEST(CliUsage, MainHelpListsEveryCommand)
{
    // Both spellings must give the same help, with exit 0 and an empty stderr.
    for (const char *option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const CliResult result = runCli({option});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.err.isEmpty());
        const QString out = QString::fromUtf8(result.out);
        EXPECT_TRUE(out.startsWith(QLatin1String("Usage: initdat COMMAND")));
        // Each command must start an indented line, because of the "\n  " prefix. The trailing
        // space on single-word names means a longer word that merely begins with the same letters
        // does not count as a match.
        for (const char *command :
             {"new ", "info ", "page list", "page add", "page set", "page get", "page rm",
              "page password", "symbol set", "symbol rm", "symbol list", "symbol import",
              "compile ", "decompile ", "dump ", "export ", "import ", "check "}) {
            EXPECT_TRUE(out.contains(QLatin1String("\n  ") + QLatin1String(command))) << command;
        }
    }
}

// The comparison is exact, so any extra output or a missing newline after the version fails, for
// both spellings.
TEST(CliUsage, VersionOption)
{
    for (const char *option : {"--version", "-v"}) {
        const CliResult result = runCli({option});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, QByteArray("initdat 1.0.0\n"));
    }
}

// The dispatcher checks a command's project and page only after the line is
// parsed: help and usage errors do not depend on them. Then a missing
// project is reported before a missing page, and before the command reads
// anything (a page text, a password, a block) from standard input.
TEST(CliUsage, ProjectAndPageChecksComeAfterHelpAndUsageErrors)
{
    TempProject project;
    ASSERT_TRUE(project.isValid());
    // The only page is "A", so a command naming "B" gets past the project check and reaches the
    // missing-page check.
    ASSERT_TRUE(project.addPage(QStringLiteral("A"), QStringLiteral("VB0 1\n")));
    // A path beside the real project that does not exist, used to trigger the missing-project
    // error.
    const QString missing = project.path() + QStringLiteral(".missing");
    const struct {
        const char *command;
        QStringList rest; // after PROJECT
        // Marks commands whose operand after PROJECT is a page name. Only these run the
        // missing-page step.
        bool namesPage;
    } cases[] = {
        {"info", {}, false},         {"page list", {}, false},
        {"page get", {"B"}, true},   {"page set", {"B", "-"}, true},
        {"page rm", {"B"}, true},    {"page password", {"B"}, true},
        {"symbol rm", {"S"}, false}, {"symbol list", {}, false},
        {"decompile", {"-"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const QStringList command = words(c.command);
        // Help is asked for with the nonexistent project path. Exit 0, empty stderr and the
        // command's own usage line show that --help is answered before the project is looked up.
        const CliResult help =
            runCli(command + QStringList{missing} + c.rest + QStringList{QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.err.isEmpty()) << help.err.constData();
        EXPECT_TRUE(help.out.startsWith("Usage: initdat " + QByteArray(c.command)));

        // Two extra operands turn the line into a usage error. It must exit with 2 and carry the
        // "initdat: COMMAND: " prefix, not the exit 1 of a missing project.
        const CliResult usage = runCli(command + QStringList{missing} + c.rest +
                                       QStringList{QStringLiteral("extra"), QStringLiteral("x")});
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_TRUE(isOneErrorLine(usage));
        EXPECT_TRUE(usage.err.startsWith("initdat: " + QByteArray(c.command) + ": "))
            << usage.err.constData();

        // Standard input holds what the command would read; it stays unread.
        const CliResult noProject =
            runCli(command + QStringList{missing} + c.rest, QByteArrayLiteral("VB0 2\n"));
        // Exit 1 marks a failure at run time, such as a missing project or page, as distinct from
        // the exit 2 of a usage error.
        EXPECT_EQ(noProject.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(noProject));
        EXPECT_TRUE(noProject.err.contains("no such project file")) << noProject.err.constData();
        EXPECT_TRUE(noProject.out.isEmpty());
        if (!c.namesPage)
            continue;
        // The same line is run against the real project, so the only remaining fault is the
        // missing page "B".
        const CliResult noPage =
            runCli(command + QStringList{project.path()} + c.rest, QByteArrayLiteral("VB0 2\n"));
        EXPECT_EQ(noPage.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(noPage));
        EXPECT_TRUE(noPage.err.contains("no page named 'B'")) << noPage.err.constData();
    }
    // Nothing touched the project.
    EXPECT_EQ(project.pages(), QStringList{QStringLiteral("A")});
}

// Every command answers --help with its own usage line on stdout and does
// nothing else, even when its other arguments are missing.
TEST(CliUsage, EveryCommandHasHelp)
{
    // Each usage line is compared as a whole prefix, newline included, so the operand names and
    // their order are fixed by this table.
    const struct {
        const char *command;
        const char *usage;
    } cases[] = {
        {"new", "Usage: initdat new [options] PROJECT\n"},
        {"info", "Usage: initdat info [options] PROJECT\n"},
        {"page list", "Usage: initdat page list [options] PROJECT\n"},
        {"page add", "Usage: initdat page add [options] PROJECT NAME [FILE]\n"},
        {"page set", "Usage: initdat page set [options] PROJECT NAME [FILE]\n"},
        {"page get", "Usage: initdat page get [options] PROJECT NAME\n"},
        {"page rm", "Usage: initdat page rm [options] PROJECT NAME\n"},
        {"page password", "Usage: initdat page password [options] PROJECT NAME\n"},
        {"symbol set", "Usage: initdat symbol set [options] PROJECT NAME TEXT\n"},
        {"symbol rm", "Usage: initdat symbol rm [options] PROJECT NAME\n"},
        {"symbol list", "Usage: initdat symbol list [options] PROJECT\n"},
        {"symbol import", "Usage: initdat symbol import [options] PROJECT FILE\n"},
        {"compile", "Usage: initdat compile [options] PROJECT\n"},
        {"decompile", "Usage: initdat decompile [options] PROJECT BLOCK\n"},
        {"dump", "Usage: initdat dump [options] BLOCK\n"},
        {"export", "Usage: initdat export [options] PROJECT [DIR]\n"},
        {"import", "Usage: initdat import [options] DIR PROJECT\n"},
        {"check", "Usage: initdat check [options] FILE...\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        // --help is given with no operands at all, which shows that help needs none of them.
        const CliResult result = runCli(words(c.command) << QStringLiteral("--help"));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
        EXPECT_TRUE(result.out.startsWith(c.usage)) << result.out.constData();
        // The help text must also describe the --help option itself.
        EXPECT_TRUE(result.out.contains("--help")) << result.out.constData();
    }
    // The group words alone also answer --help, with a usage line that starts with the group's
    // name.
    for (const char *group : {"page", "symbol"}) {
        const CliResult result = runCli({QString::fromLatin1(group), QStringLiteral("--help")});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.out.startsWith(QByteArray("Usage: initdat ") + group))
            << result.out.constData();
    }
}

} // namespace
