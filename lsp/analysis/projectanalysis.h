// One checked project as the server sees it: the pages of an exported
// project directory (or one page file alone), with open documents in place
// of their files, the global symbols, and the compile of the whole. Every
// feature answers from one analysis; the workspace builds a new one when an
// input changes.
#pragma once

#include "codegen/pagecompiler.h"

#include <prjsymboloperator.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace lsp {

class LineIndex;
class LineIndexCache;

// The most diagnostics a check keeps (codegen::checkPages' limit): a page of
// garbage has one per line, and an editor shows none of them past the first
// screens. The errors beyond are counted and said in one more diagnostic.
constexpr int maxDiagnostics = 5000;

struct ProjectAnalysis {
    QString root;         // the export directory; empty for a page file alone
    QString manifestPath; // empty for a page file alone
    QString symbolsPath;  // symbols.csv of the export; empty for a page file alone
    QString symbolsUri;
    QList<PrjSymbolEntry> symbols;  // the symbols the pages were checked with
    QHash<QString, int> symbolRows; // symbol name -> 0-based line of its row in symbols.csv
    QString symbolsText;            // symbols.csv as the editor has it (open) or as on disk
    QStringList pagePaths;          // local path of each page, in page order
    QStringList pageUris;           // URI of each page, in page order
    // The text each page has in the editor: the compile's text, with the
    // byte order mark the compile drops still in front where there was one.
    // Positions of line 0 of such a page are one character further right.
    QVector<bool> pageHasBom;
    // Pages whose text holds a carriage return that no line feed follows:
    // the client counts more lines there than the compile (clientlines.h).
    QVector<bool> pageHasLoneCr;
    // The compile input: pages named as 'initdat check' names them, their
    // texts (without byte order mark), the V size and the symbols' lookup.
    codegen::CompileInput input;
    // The check of `input` (codegen::checkPages; `input.collectValues` is
    // false, so no placed values: features that need a line's bytes parse
    // that line again with syntax::parseLine).
    codegen::CompileOutput output;
    // Why the project's files could not be read (a manifest or symbols.csv
    // fault), in the file and 1-based line it names (0: the file as a whole).
    QString fault;
    QString faultPath;
    int faultLine = 0;

    // The index of every assignment line of the project (lineindex.h),
    // built when a feature first asks for it and kept with this analysis.
    const LineIndex &lineIndex() const;
    mutable std::shared_ptr<const LineIndex> builtLineIndex;
    // The pages' lines kept from earlier analyses of the project (may be
    // null: every page is parsed).
    std::shared_ptr<LineIndexCache> lineIndexCache;

    // The page of a local path, or -1.
    int pageOf(const QString &path) const { return pagePaths.indexOf(path); }
    // Line `line` (0-based) of page `page`'s compile text, without its '\n'.
    QString lineText(int page, int line) const;
    // The editor's character of a compile column on line `line` of `page`
    // (the byte order mark shift), and back.
    int editorCharacter(int page, int line, int compileCharacter) const;
    int compileCharacter(int page, int line, int editorCharacter) const;
};

// The 0-based line of each record of a symbols CSV by its first field (the
// name), for definitions and references.
QHash<QString, int> symbolRowLines(const QString &csvText);

} // namespace lsp
