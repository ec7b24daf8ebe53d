// The initdat command-line host: picks the command from the first words and
// hands the remaining arguments to it.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/io/boundedread.h"

#include <QCoreApplication>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <clocale>
#include <cstdio>
#include <cstring>

using namespace initdat;

using namespace cli;

namespace {

// The project version of the build.
const char versionText[] = INITDAT_VERSION;

const char mainHelp[] =
    "Usage: initdat COMMAND [options] [arguments]\n"
    "Initial-data pages of a PLC project: edit them, compile them into a block,\n"
    "and rebuild them from a block. Texts are UTF-8.\n"
    "\n"
    "Commands:\n"
    "  new PROJECT --plc TYPE [--plc-version VERSION]\n"
    "                                  Create a project file.\n"
    "  info PROJECT [--json]           PLC type, version, V size, pages, symbols.\n"
    "  page list PROJECT               Page names in project order.\n"
    "  page add PROJECT NAME [FILE]    New page at the end; text from FILE or stdin.\n"
    "  page set PROJECT NAME [FILE]    Replace a page's text.\n"
    "  page get PROJECT NAME           Print a page's text as stored.\n"
    "  page rm PROJECT NAME            Remove a page.\n"
    "  page password PROJECT NAME [--off]\n"
    "                                  Set a page password (read from stdin; up to\n"
    "                                  4 printable ASCII characters, not case-\n"
    "                                  sensitive, no secret) or disable it.\n"
    "  symbol set PROJECT NAME TEXT [--comment TEXT]\n"
    "                                  Add or replace a global symbol.\n"
    "  symbol rm PROJECT NAME          Remove a global symbol.\n"
    "  symbol list PROJECT             Global symbols as CSV: name,text,comment.\n"
    "  symbol import PROJECT FILE      Global symbols from a CSV file.\n"
    "  compile PROJECT [-o BLOCK] [--format list|gcc|json|sarif|gitlab]\n"
    "                                  Compile the pages into a block file.\n"
    "  decompile PROJECT BLOCK [--force]\n"
    "                                  Rebuild the pages from a block file.\n"
    "  dump BLOCK [--json|--textconv]  List the contents of a block file.\n"
    "  export PROJECT DIR|--stdout     Write the project as plain files (or one text).\n"
    "  import DIR PROJECT              Create or update a project from exported files.\n"
    "  check [--format gcc|json|sarif|gitlab] [--plc TYPE[:VERSION]] [--symbols CSV]\n"
    "        FILE...|DIR               Check page files or an exported project.\n"
    "  fmt [--check] FILE...           Print a page file in the canonical layout, or\n"
    "                                  list the files whose layout would change.\n"
    "  lsp                             Language server for editors (standard input and\n"
    "                                  output; see docs/editors.md).\n"
    "  map PROJECT|BLOCK [--json] [--html FILE]\n"
    "                                  V memory map: usage, used and free ranges.\n"
    "  diff A B [--json]               Compare two projects or blocks value by value.\n"
    "  size PROJECT|BLOCK|DIR [--base PROJECT|BLOCK|DIR] [--max-used N%|BYTES]\n"
    "       [--max-growth BYTES] [--json]\n"
    "                                  V memory budget of the region and each page,\n"
    "                                  the change against a base, build gate limits.\n"
    "\n"
    "Options:\n"
    "  -h, --help                      Show this help, or a command's help after\n"
    "                                  the command.\n"
    "  -v, --version                   Show the version.\n"
    "\n"
    "Exit codes: 0 success, 1 the operation failed, 2 usage error.\n";

using Command = int (*)(const QStringList &);
using Define = void (*)(CommandLine &);
using RunParsed = int (*)(const CommandLine &);

// A command either parses its own arguments (`run`), or leaves that to the
// dispatcher (`define`, `runParsed`), which then checks what it `needs`
// (CommandNeed) before it runs. Those that check something else first parse
// their own: page add and symbol set the new name, export its DIR or
// --stdout; compile and import need a project only in some forms.
struct CommandEntry {
    const char *group; // "page", "symbol", or empty for a command of one word
    const char *name;
    Command run;
    Define define = nullptr;
    RunParsed runParsed = nullptr;
    unsigned needs = NeedsNothing;
};

const CommandEntry commandTable[] = {
    {"", "new", runNew},
    {"", "info", nullptr, defineInfo, runInfo, NeedsProject},
    {"", "compile", runCompile},
    {"", "decompile", nullptr, defineDecompile, runDecompile, NeedsProject},
    {"", "dump", runDump},
    {"", "export", runExport},
    {"", "import", runImport},
    {"", "check", runCheck},
    {"", "fmt", runFmt},
    {"", "lsp", runLsp},
    {"", "map", runMap},
    {"", "diff", runDiff},
    {"", "size", runSize},
    {"page", "list", nullptr, definePageList, runPageList, NeedsProject},
    {"page", "add", runPageAdd},
    {"page", "set", nullptr, definePageSet, runPageSet, NeedsProject | NeedsPage},
    {"page", "get", nullptr, definePageGet, runPageGet, NeedsProject | NeedsPage},
    {"page", "rm", nullptr, definePageRm, runPageRm, NeedsProject | NeedsPage},
    {"page", "password", nullptr, definePagePassword, runPagePassword, NeedsProject | NeedsPage},
    {"symbol", "set", runSymbolSet},
    {"symbol", "rm", nullptr, defineSymbolRm, runSymbolRm, NeedsProject},
    {"symbol", "list", nullptr, defineSymbolList, runSymbolList, NeedsProject},
    {"symbol", "import", runSymbolImport},
};

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("-h") || argument == QLatin1String("--help");
}

QStringList subcommandsOf(const QString &group)
{
    QStringList names;
    for (const CommandEntry &entry : commandTable) {
        if (group == QLatin1String(entry.group))
            names.append(QLatin1String(entry.name));
    }
    return names;
}

const CommandEntry *findCommand(const QString &group, const QString &name)
{
    for (const CommandEntry &entry : commandTable) {
        if (group == QLatin1String(entry.group) && name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

int runCommand(const CommandEntry &entry, const QStringList &arguments)
{
    if (entry.run)
        return entry.run(arguments);
    const QString name = QLatin1String(entry.name);
    CommandLine line(*entry.group ? QLatin1String(entry.group) + QLatin1Char(' ') + name : name,
                     QString());
    entry.define(line);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    if (!meetNeeds(line, entry.needs))
        return ExitFailed;
    return entry.runParsed(line);
}

// "initdat page ..." and "initdat symbol ...": the second word picks the command.
int runGroup(const QString &group, const QStringList &arguments)
{
    const QStringList names = subcommandsOf(group);
    const QString usage =
        QStringLiteral("Usage: initdat %1 {%2} ...\n").arg(group, names.join(QLatin1Char('|')));
    if (arguments.isEmpty()) {
        return usageError(
            group,
            QStringLiteral("missing command, one of: %1").arg(names.join(QLatin1String(", "))));
    }
    if (isHelp(arguments.first())) {
        writeOut(
            (usage + QStringLiteral("Run 'initdat %1 COMMAND --help' for the help of a command.\n")
                         .arg(group))
                .toUtf8());
        return ExitOk;
    }
    const CommandEntry *entry = findCommand(group, arguments.first());
    if (!entry) {
        return usageError(group, QStringLiteral("unknown command '%1', expected one of: %2")
                                     .arg(arguments.first(), names.join(QLatin1String(", "))));
    }
    return runCommand(*entry, arguments.mid(1));
}

int dispatch(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        std::fputs(mainHelp, stderr);
        return ExitUsage;
    }
    const QString &first = arguments.first();
    if (isHelp(first)) {
        writeOut(QByteArray(mainHelp));
        return ExitOk;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        printLine(QStringLiteral("initdat %1").arg(QLatin1String(versionText)));
        return ExitOk;
    }
    if (first == QLatin1String("page") || first == QLatin1String("symbol"))
        return runGroup(first, arguments.mid(1));
    if (const CommandEntry *entry = findCommand(QString(QLatin1String("")), first))
        return runCommand(*entry, arguments.mid(1));
    fail(first.startsWith(QLatin1Char('-'))
             ? QStringLiteral("unknown option '%1' (see 'initdat --help')").arg(first)
             : QStringLiteral("unknown command '%1' (see 'initdat --help')").arg(first));
    return ExitUsage;
}

// Arguments are UTF-8; bytes that are not would reach a page name, a symbol
// or a path as replacement characters, so such an argument is refused.
bool argumentsAreUtf8(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        QString decoded;
        if (decodeUtf8(QByteArray(argv[i]), &decoded))
            continue;
        fail(QStringLiteral("argument %1 is not valid UTF-8: %2 (names and texts are UTF-8)")
                 .arg(i)
                 .arg(QString::fromLatin1(QByteArray(argv[i]).toPercentEncoding())));
        return false;
    }
    return true;
}

// The arguments after the program name, as Qt's application object would
// hand them out: decoded in the local encoding, without the QML debugger
// option ("-qmljsdebugger=..." or "-qmljsdebugger VALUE", also with two
// dashes) that it takes for itself.
QStringList commandArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (argument[0] == '-' && argument[1] == '-')
            ++argument;
        if (std::strncmp(argument, "-qmljsdebugger=", 15) == 0)
            continue;
        if (std::strcmp(argument, "-qmljsdebugger") == 0 && i < argc - 1) {
            ++i;
            continue;
        }
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    // The library stores page text in the local 8-bit encoding; the host's
    // files and streams are UTF-8 whatever the machine's locale says. Qt 6
    // always uses UTF-8 as the local encoding on Unix.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
    if (!argumentsAreUtf8(argc, argv))
        return ExitUsage;
    // No application object: no command runs an event loop, and setting one
    // up (an event dispatcher, and every locale category of the C library,
    // each a file to open) is start-up time no command needs. Of the C
    // library's locale only the system's error texts (strerror, Qt's file
    // errors) and their character set reach the output, so only those two
    // categories follow the environment. The help makes the object when it
    // needs it (CommandLine::helpText).
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    QCoreApplication::setApplicationName(QStringLiteral("initdat"));
    QCoreApplication::setApplicationVersion(QLatin1String(versionText));
    return dispatch(commandArguments(argc, argv));
}
