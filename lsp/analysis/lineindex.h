// An index of the assignment lines of a whole project: for each line whose
// address passed the check, the V bytes its values assign, and which other
// lines assign some of the same bytes. Built from the analysis on demand;
// answers where a line of a given size still fits without touching any
// other line.
#pragma once

#include "lsp/analysis/projectanalysis.h"

#include <QVector>

#include <vector>

namespace lsp {

struct IndexedLine {
    int page = 0;
    int line = 0;              // 0-based
    int first = 0;             // V offset of its first byte
    int size = 0;              // bytes its values assign (0: an address without values)
    int widthCode = 0;         // 0 byte, 1 word, 2 double word
    bool complete = true;      // false: a value failed the check; `size` counts the ones before it
    QVector<int> touching;     // other lines (indices) that assign some of the same bytes
    bool moreTouching = false; // more lines touch it than `touching` keeps

    int last() const { return first + size - 1; }
};

class LineIndex
{
public:
    // At most this many touching lines are kept per line.
    static constexpr int maxTouching = 64;

    QVector<IndexedLine> lines; // page by page, line by line
    int vAreaSize = 0;

    // The index of line `line` (0-based) of `page`, or -1.
    int find(int page, int line) const;
    // The last indexed line of `page` before line `line`, or -1.
    int previous(int page, int line) const;
    // True when the bytes [first, first + size) lie in V memory and no line
    // but `except` (an index, or -1) assigns any of them.
    bool isFree(int first, int size, int except) const;
    // The first offset from `from` on (then from 0 on) where `size` bytes are
    // free in the sense of isFree; -1 when there is none.
    int firstFree(int from, int size, int except) const;

private:
    friend LineIndex buildLineIndex(const ProjectAnalysis &analysis, int onlyPage);
    QVector<int> pageStart;    // first line index of each page, and one past the last
    std::vector<int> coverage; // lines assigning each byte of V memory
    bool coveredByLine(int index, int byte) const;
};

// The lines of each page as the index takes them before it looks for
// touching lines, kept from one analysis of a project to the next: after an
// edit of one page only that page is parsed again.
class LineIndexCache
{
public:
    // Forgets every page when the symbols or the V size changed.
    void prepare(const ProjectAnalysis &analysis);
    // The lines of `page`, parsed again only when its text changed.
    const QVector<IndexedLine> &linesOf(const ProjectAnalysis &analysis, int page);

private:
    struct PageLines {
        QString text;
        QVector<IndexedLine> lines;
    };
    QVector<PageLines> pages;
    QString symbolsText;
    int vAreaSize = -1;
};

// The index of every page, or of page `onlyPage` alone (then lines of other
// pages neither touch its lines nor take bytes).
LineIndex buildLineIndex(const ProjectAnalysis &analysis, int onlyPage = -1);

} // namespace lsp
