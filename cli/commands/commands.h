// Commands of the initdat command-line host. Each takes the arguments after
// its command word(s) and returns the process exit code: 0 success, 1 the
// operation failed, 2 usage error.
#pragma once

#include <QStringList>

int runNew(const QStringList &arguments);
int runInfo(const QStringList &arguments);

int runPageList(const QStringList &arguments);
int runPageAdd(const QStringList &arguments);
int runPageSet(const QStringList &arguments);
int runPageGet(const QStringList &arguments);
int runPageRm(const QStringList &arguments);
int runPagePassword(const QStringList &arguments);

int runSymbolSet(const QStringList &arguments);
int runSymbolRm(const QStringList &arguments);
int runSymbolList(const QStringList &arguments);
int runSymbolImport(const QStringList &arguments);

int runCompile(const QStringList &arguments);
int runDecompile(const QStringList &arguments);
int runDump(const QStringList &arguments);

int runExport(const QStringList &arguments);
int runImport(const QStringList &arguments);
int runCheck(const QStringList &arguments);
int runFmt(const QStringList &arguments);
int runLsp(const QStringList &arguments);
int runMap(const QStringList &arguments);
int runDiff(const QStringList &arguments);
int runSize(const QStringList &arguments);
