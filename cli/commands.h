// Commands of the initdat command-line host. Each takes the arguments after
// its command word(s) and returns the process exit code: 0 success, 1 the
// operation failed, 2 usage error.
#pragma once

#include <QStringList>

int runDump(const QStringList &arguments);
