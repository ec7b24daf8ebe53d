#include "lsp/analysis/lineindex.h"

#include "block/blockformat.h"
#include "lsp/analysis/pagelines.h"
#include "syntax/parsedline.h"

#include <algorithm>

namespace lsp {
namespace {

void indexPage(const ProjectAnalysis &analysis, int page, QVector<IndexedLine> *lines)
{
    const QString &text = analysis.input.pages.at(page).text;
    syntax::ParsedLine parsed;
    parsed.keepValueTexts = false;
    forEachLine(text, [&](int number, int start, int length) {
        syntax::parseLine(text.constData() + start, length, analysis.input.lookup,
                          analysis.input.vAreaSize, &parsed);
        if (parsed.tokens.isEmpty() || !parsed.addressPassed())
            return;
        IndexedLine line;
        line.page = page;
        line.line = number;
        line.first = int(std::min<qint64>(parsed.startAddress, blockformat::maxVImageSize));
        line.widthCode = parsed.widthCode;
        line.complete = parsed.code == 0;
        qint64 size = 0;
        for (const syntax::ParsedValue &value : qAsConst(parsed.values))
            size += value.bytes.size();
        line.size = int(std::min<qint64>(size, blockformat::maxVImageSize));
        lines->append(line);
    });
}

void addTouch(IndexedLine &line, int other)
{
    if (line.touching.size() < LineIndex::maxTouching)
        line.touching.append(other);
    else
        line.moreTouching = true;
}

// A sweep over the lines in order of their first byte: each line touches the
// earlier-starting lines still open at its first byte. A line that meets
// more open lines than it can keep only learns that there are more, which
// bounds the work when many lines assign the same bytes.
void findTouching(QVector<IndexedLine> &lines)
{
    std::vector<int> order;
    order.reserve(size_t(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).size > 0)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return lines.at(a).first < lines.at(b).first; });
    std::vector<int> open;
    for (const int i : order) {
        IndexedLine &line = lines[i];
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](int o) { return lines.at(o).last() < line.first; }),
                   open.end());
        int met = 0;
        for (const int o : open) {
            if (++met > LineIndex::maxTouching) {
                line.moreTouching = true;
                lines[o].moreTouching = true;
                break;
            }
            addTouch(line, o);
            addTouch(lines[o], i);
        }
        open.push_back(i);
        // More open lines than a line keeps: the one that ends first goes.
        // Every later line it would touch also meets all the others, so it
        // learns that there are more anyway; the one that goes may miss
        // some, and says so. This keeps the sweep linear when thousands of
        // lines assign the same bytes.
        if (int(open.size()) > LineIndex::maxTouching + 1) {
            const auto first = std::min_element(open.begin(), open.end(), [&](int a, int b) {
                return lines.at(a).last() < lines.at(b).last();
            });
            lines[*first].moreTouching = true;
            open.erase(first);
        }
    }
    for (IndexedLine &line : lines)
        std::sort(line.touching.begin(), line.touching.end());
}

} // namespace

void LineIndexCache::prepare(const ProjectAnalysis &analysis)
{
    // A symbol or the V size moves what every line assigns.
    if (symbolsText != analysis.symbolsText || vAreaSize != analysis.input.vAreaSize) {
        pages.clear();
        symbolsText = analysis.symbolsText;
        vAreaSize = analysis.input.vAreaSize;
    }
    pages.resize(analysis.input.pages.size());
}

const QVector<IndexedLine> &LineIndexCache::linesOf(const ProjectAnalysis &analysis, int page)
{
    PageLines &kept = pages[page];
    const QString &text = analysis.input.pages.at(page).text;
    // The same text is the same buffer: the cache holds a reference to it,
    // so the buffer cannot be freed and another text take its place.
    if (kept.text.constData() != text.constData() || kept.text.size() != text.size()) {
        kept.text = text;
        kept.lines.clear();
        indexPage(analysis, page, &kept.lines);
    }
    return kept.lines;
}

LineIndex buildLineIndex(const ProjectAnalysis &analysis, int onlyPage)
{
    LineIndex index;
    index.vAreaSize = std::clamp(analysis.input.vAreaSize, 0, blockformat::maxVImageSize);
    const int pages = analysis.input.pages.size();
    index.pageStart.reserve(pages + 1);
    LineIndexCache *cache = onlyPage < 0 ? analysis.lineIndexCache.get() : nullptr;
    if (cache)
        cache->prepare(analysis);
    for (int page = 0; page < pages; ++page) {
        index.pageStart.append(index.lines.size());
        if (cache)
            index.lines += cache->linesOf(analysis, page);
        else if (onlyPage < 0 || page == onlyPage)
            indexPage(analysis, page, &index.lines);
    }
    index.pageStart.append(index.lines.size());
    findTouching(index.lines);
    // Lines per byte, from the difference of starts and ends.
    std::vector<int> delta(size_t(index.vAreaSize) + 1, 0);
    for (const IndexedLine &line : qAsConst(index.lines)) {
        const int from = std::min(line.first, index.vAreaSize);
        const int to = std::min(line.first + line.size, index.vAreaSize);
        if (to > from) {
            ++delta[size_t(from)];
            --delta[size_t(to)];
        }
    }
    index.coverage.assign(size_t(index.vAreaSize), 0);
    int running = 0;
    for (int b = 0; b < index.vAreaSize; ++b) {
        running += delta[size_t(b)];
        index.coverage[size_t(b)] = running;
    }
    return index;
}

int LineIndex::find(int page, int line) const
{
    if (page < 0 || page + 1 >= pageStart.size())
        return -1;
    const auto begin = lines.cbegin() + pageStart.at(page);
    const auto end = lines.cbegin() + pageStart.at(page + 1);
    const auto it =
        std::lower_bound(begin, end, line, [](const IndexedLine &l, int n) { return l.line < n; });
    return it != end && it->line == line ? int(it - lines.cbegin()) : -1;
}

int LineIndex::previous(int page, int line) const
{
    if (page < 0 || page + 1 >= pageStart.size())
        return -1;
    const auto begin = lines.cbegin() + pageStart.at(page);
    const auto end = lines.cbegin() + pageStart.at(page + 1);
    const auto it =
        std::lower_bound(begin, end, line, [](const IndexedLine &l, int n) { return l.line < n; });
    return it == begin ? -1 : int(it - lines.cbegin()) - 1;
}

bool LineIndex::coveredByLine(int index, int byte) const
{
    if (index < 0 || index >= lines.size())
        return false;
    const IndexedLine &line = lines.at(index);
    return byte >= line.first && byte <= line.last();
}

bool LineIndex::isFree(int first, int size, int except) const
{
    if (first < 0 || size < 0 || first > vAreaSize - size)
        return false;
    for (int b = first; b < first + size; ++b) {
        const int others = coverage[size_t(b)] - (coveredByLine(except, b) ? 1 : 0);
        if (others > 0)
            return false;
    }
    return true;
}

int LineIndex::firstFree(int from, int size, int except) const
{
    size = std::max(size, 1);
    from = std::clamp(from, 0, vAreaSize);
    // One walk from `from` to the end, then one from 0 to `from`: a run of
    // free bytes long enough is the answer.
    const auto search = [&](int begin, int end) {
        int run = 0;
        for (int b = begin; b < end; ++b) {
            const bool taken = coverage[size_t(b)] - (coveredByLine(except, b) ? 1 : 0) > 0;
            run = taken ? 0 : run + 1;
            if (run == size)
                return b - size + 1;
        }
        return -1;
    };
    const int found = search(from, vAreaSize);
    if (found >= 0)
        return found;
    return search(0, std::min(vAreaSize, from + size - 1));
}

const LineIndex &ProjectAnalysis::lineIndex() const
{
    if (!builtLineIndex)
        builtLineIndex = std::make_shared<const LineIndex>(buildLineIndex(*this));
    return *builtLineIndex;
}

} // namespace lsp
