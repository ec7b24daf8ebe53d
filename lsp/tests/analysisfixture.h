// A project analysis built by hand for the feature tests: pages named
// DATA1, DATA2, ... with file URIs, global symbols (written to a symbols.csv
// in a temporary directory when the test wants one), and the check of it
// all, as the workspace would build it.
#pragma once

#include "lsp/analysis/projectanalysis.h"
#include "lsp/protocol/lspjson.h"
#include "workflows/exchange/exportmap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

struct AnalysisFixture {
    QStringList pages;
    QList<PrjSymbolEntry> symbols;
    int vAreaSize = 1024;
    bool withSymbolsCsv = false;
    QVector<bool> boms; // per page; missing entries: no byte order mark

    std::unique_ptr<QTemporaryDir> dir;
    lsp::ProjectAnalysis analysis;

    const lsp::ProjectAnalysis &build()
    {
        dir = std::make_unique<QTemporaryDir>();
        lsp::ProjectAnalysis &a = analysis;
        a = lsp::ProjectAnalysis();
        a.root = dir->path();
        for (int i = 0; i < pages.size(); ++i) {
            const QString path = dir->filePath(QStringLiteral("pages/DATA%1.txt").arg(i + 1));
            a.pagePaths.append(path);
            a.pageUris.append(lsp::pathToUri(path));
            a.pageHasBom.append(i < boms.size() && boms.at(i));
            codegen::SourcePage page;
            page.name = QStringLiteral("DATA%1").arg(i + 1);
            page.text = pages.at(i);
            a.input.pages.append(page);
        }
        a.symbols = symbols;
        if (withSymbolsCsv) {
            a.symbolsPath = dir->filePath(QStringLiteral("symbols.csv"));
            a.symbolsUri = lsp::pathToUri(a.symbolsPath);
            const QString csv = symbolsCsv();
            QFile file(a.symbolsPath);
            if (file.open(QIODevice::WriteOnly))
                file.write(csv.toUtf8());
            a.symbolRows = lsp::symbolRowLines(csv);
            a.symbolsText = csv;
        }
        a.input.lookup = initdat::symbolLookupOf(symbols);
        a.input.vAreaSize = vAreaSize;
        a.input.collectValues = false;
        a.output = codegen::checkPages(a.input);
        return a;
    }

    QString symbolsCsv() const
    {
        QString csv = QStringLiteral("name,text,comment\n");
        for (const PrjSymbolEntry &s : symbols)
            csv += s.name + QLatin1Char(',') + s.text + QLatin1Char(',') + s.comment +
                   QLatin1Char('\n');
        return csv;
    }
};

inline PrjSymbolEntry symbol(const char *name, const char *text, const char *comment = "")
{
    return PrjSymbolEntry{QString::fromUtf8(name), QString::fromUtf8(text),
                          QString::fromUtf8(comment)};
}

inline lsp::Position at(int line, int character)
{
    return lsp::Position{line, character};
}

// The offset in `text` of a protocol position (no byte order mark).
inline int offsetOf(const QString &text, const QJsonObject &position)
{
    int offset = 0;
    for (int l = 0; l < position.value("line").toInt(); ++l)
        offset = text.indexOf(QLatin1Char('\n'), offset) + 1;
    return offset + position.value("character").toInt();
}

// `text` with TextEdits applied, the last first.
inline QString applyEdits(QString text, const QJsonArray &edits)
{
    QList<QJsonObject> sorted;
    for (const QJsonValue &edit : edits)
        sorted.append(edit.toObject());
    std::sort(sorted.begin(), sorted.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        return offsetOf(text, a.value("range").toObject().value("start").toObject()) >
               offsetOf(text, b.value("range").toObject().value("start").toObject());
    });
    for (const QJsonObject &edit : sorted) {
        const QJsonObject range = edit.value("range").toObject();
        const int start = offsetOf(text, range.value("start").toObject());
        const int end = offsetOf(text, range.value("end").toObject());
        text.replace(start, end - start, edit.value("newText").toString());
    }
    return text;
}

// The text a range covers in `text`.
inline QString rangeText(const QString &text, const QJsonObject &range)
{
    const int start = offsetOf(text, range.value("start").toObject());
    return text.mid(start, offsetOf(text, range.value("end").toObject()) - start);
}
