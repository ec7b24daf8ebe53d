// The lines of a report's page texts, split once per report, for what the
// machine-readable forms say about the line of each diagnostic: its column in
// UTF-8 bytes, its text as a snippet and in its fingerprint.
#pragma once

#include "codegen/pagecompiler.h"
#include "workflows/report/pagelines.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace cli {

class DiagnosticLines
{
public:
    // The lines of every page text, by page index.
    explicit DiagnosticLines(const QStringList &pageTexts);

    // The text of the line of `d`; empty when its page text is not known.
    QString line(const codegen::Diagnostic &d) const;
    // The 1-based column of `d` in UTF-8 bytes; its UTF-16 column when its
    // page text is not known.
    int byteColumn(const codegen::Diagnostic &d) const;

private:
    bool knowsPage(const codegen::Diagnostic &d) const;

    QVector<initdat::PageLines> m_pages;
};

} // namespace cli
