// Commands of the initdat command-line host. Each returns the process exit
// code: 0 success, 1 the operation failed, 2 usage error.
//
// Most take the arguments after their command word(s) and parse them
// themselves. The others come in two parts: `define...` gives the help and
// declares the arguments and options, the dispatcher parses the line (help
// and usage errors end there) and makes the checks that the command's entry
// in the command table asks for (a readable project, an existing page), and
// only then calls `run...` with the parsed line.
#pragma once

#include <QStringList>

namespace cli {
class CommandLine;
}

int runNew(const QStringList &arguments);
void defineInfo(cli::CommandLine &line);
int runInfo(const cli::CommandLine &line);

void definePageList(cli::CommandLine &line);
int runPageList(const cli::CommandLine &line);
int runPageAdd(const QStringList &arguments);
void definePageSet(cli::CommandLine &line);
int runPageSet(const cli::CommandLine &line);
void definePageGet(cli::CommandLine &line);
int runPageGet(const cli::CommandLine &line);
void definePageRm(cli::CommandLine &line);
int runPageRm(const cli::CommandLine &line);
void definePagePassword(cli::CommandLine &line);
int runPagePassword(const cli::CommandLine &line);

int runSymbolSet(const QStringList &arguments);
void defineSymbolRm(cli::CommandLine &line);
int runSymbolRm(const cli::CommandLine &line);
void defineSymbolList(cli::CommandLine &line);
int runSymbolList(const cli::CommandLine &line);
int runSymbolImport(const QStringList &arguments);

int runCompile(const QStringList &arguments);
void defineDecompile(cli::CommandLine &line);
int runDecompile(const cli::CommandLine &line);
int runDump(const QStringList &arguments);

int runExport(const QStringList &arguments);
int runImport(const QStringList &arguments);
int runCheck(const QStringList &arguments);
int runFmt(const QStringList &arguments);
int runLsp(const QStringList &arguments);
int runMap(const QStringList &arguments);
int runDiff(const QStringList &arguments);
int runSize(const QStringList &arguments);
