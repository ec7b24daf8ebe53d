// What initdat info shows of a project, read once for both of its forms, and
// the --json form: PLC type and version, V memory size, symbol count and
// pages as one JSON document.
#pragma once

#include <prjsymboloperator.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

struct ProjectFacts {
    QString plcType;
    QString plcVersion;
    QList<PrjSymbolEntry> symbols;
    QStringList pages;
};

// Reads the project's PLC type and version, symbols and page names; false,
// after printing a one-line reason, when the project cannot be read.
[[nodiscard]] bool readProjectFacts(const QString &projectPath, ProjectFacts *facts);

// Writes the document to standard output; returns the exit code.
int writeInfoJson(const QString &projectPath, const ProjectFacts &facts);

} // namespace cli
