#include "decompile/blockrender.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "decompile/localpiece.h"
#include "decompile/localrender.h"
#include "decompile/valueformatter.h"

#include <prjconvert.h>

#include <QCoreApplication>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace decompile {
namespace {

// The MIB number of UTF-8.
constexpr int utf8Mib = 106;

const uchar *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// The text of one page as pieces are appended: a new line starts with a line
// feed, which the stored text drops for its first line. `Text` is a QString,
// or a std::string of the bytes a project stores (appended to without Qt's
// per-call checks).
template <typename Text> struct PageText {
    Text text;
    int lines = 0;
    bool startsWithNewLine = false;
};
template <typename Text> using PageTexts = std::array<PageText<Text>, 256>;

void appendPieceTo(QString *text, const blockreader::ValueDescriptor &d, const uchar *image)
{
    valueformatter::appendPiece(text, d.tag, d.continuation, d.address, image + d.address, d.width);
}

void appendPieceTo(std::string *text, const blockreader::ValueDescriptor &d, const uchar *image)
{
    valueformatter::appendLocalPiece(text, d.tag, d.continuation, d.address, image + d.address,
                                     d.width);
}

// Appends one value's piece to its page; `value`, when asked for, gets its
// text and line.
template <typename Text>
void appendValue(PageText<Text> &page, const blockreader::ValueDescriptor &d, const uchar *image,
                 RenderedValue *value)
{
    const bool startsLine = d.continuation != blockformat::continuationFlag;
    if (page.text.size() == 0)
        page.startsWithNewLine = startsLine;
    if (startsLine)
        ++page.lines;
    appendPieceTo(&page.text, d, image);
    if (!value)
        return;
    // The value's text is the piece without its start (", " or the address).
    value->text = valueformatter::valueText(d.tag, image + d.address, d.width);
    value->line = page.startsWithNewLine ? page.lines : page.lines + 1;
}

// Walks and renders every descriptor; the first fault ends the walk.
template <typename Text>
block::Fault renderValues(const blockreader::BlockContents &contents, bool collectValues,
                          PageTexts<Text> &texts, std::vector<char> &covered, RenderOutput *out)
{
    const uchar *image = bytesOf(contents.image);
    const QByteArray &section = contents.section;
    blockreader::DescriptorWalker walker(
        image, contents.image.size(), bytesOf(section) + contents.descriptorOffset,
        section.size() - contents.descriptorOffset, contents.descriptorOffset);
    walker.setKnownPages(blockreader::knownPages(contents));
    if (collectValues)
        out->values.reserve(int(contents.valueCount));
    blockreader::ValueDescriptor d;
    RenderedValue value;
    for (quint32 i = 0; i < contents.valueCount; ++i) {
        if (!walker.next(&d))
            return walker.failure();
        // Values are a few bytes wide: a loop beats a call to fill them.
        char *mark = covered.data() + d.address;
        for (int k = 0; k < d.width; ++k)
            mark[k] = 1;
        if (!collectValues) {
            appendValue(texts[d.pageIndex], d, image, nullptr);
            continue;
        }
        value.address = d.address;
        value.width = d.width;
        value.tag = d.tag;
        value.continuation = d.continuation;
        value.pageIndex = d.pageIndex;
        appendValue(texts[d.pageIndex], d, image, &value);
        out->values.append(value);
    }
    return block::Fault();
}

// True when none of the eight bytes at `i` can be a byte of the fallback
// text: all zero, or all covered by values.
bool noneLeftOver(const uchar *v, const std::vector<char> &covered, int i)
{
    quint64 image = 0;
    quint64 marks = 0;
    std::memcpy(&image, v + i, sizeof image);
    std::memcpy(&marks, covered.data() + i, sizeof marks);
    return image == 0 || marks == 0x0101010101010101ull;
}

QString fallbackText(const QByteArray &image, const std::vector<char> &covered)
{
    QString text;
    const uchar *v = bytesOf(image);
    for (int i = 0; i < image.size(); ++i) {
        if (i % 8 == 0 && image.size() - i >= 8 && noneLeftOver(v, covered, i)) {
            i += 7;
            continue;
        }
        if (v[i] != 0 && !covered[size_t(i)])
            text += QCoreApplication::translate("InitDatBlkCompiler", "VB%1     %2\n")
                        .arg(i)
                        .arg(int(qint8(v[i])));
    }
    return text;
}

// A page as the page table names it; its text is the caller's.
RenderedPage pageOf(const blockreader::PageTableEntry &entry)
{
    RenderedPage page;
    page.name = QString::fromLocal8Bit(entry.name);
    page.pageIndex = entry.pageIndex;
    page.passwordEnabled = entry.passwordFlag != 0;
    if (page.passwordEnabled)
        page.password = QString::fromLocal8Bit(decodePwdLen4(entry.password));
    return page;
}

// A page's text without the line feed in front of its first line.
QString withoutFirstFeed(const QString &text)
{
    return text.startsWith(QLatin1Char('\n')) ? text.mid(1) : text;
}

QByteArray withoutFirstFeed(const std::string &text)
{
    const size_t skip = !text.empty() && text[0] == '\n' ? 1 : 0;
    return QByteArray(text.data() + skip, int(text.size() - skip));
}

// The text of the page of `entry`; empty for an index no descriptor can
// name (a descriptor names the low 8 bits only).
template <typename Text>
auto pageText(const blockreader::PageTableEntry &entry, const PageTexts<Text> &texts)
    -> decltype(withoutFirstFeed(texts[0].text))
{
    if (entry.pageIndex >= texts.size())
        return {};
    return withoutFirstFeed(texts[entry.pageIndex].text);
}

// Reads and walks the block into `texts`, with the page list left to the
// caller; false when there is nothing more to do (an empty block, a fault).
template <typename Text>
bool renderTexts(const QByteArray &block, bool collectValues, PageTexts<Text> &texts,
                 RenderOutput *out, blockreader::BlockContents *contents)
{
    if (block.isEmpty()) {
        out->emptyBlock = true;
        out->success = true;
        return false;
    }
    if (!blockreader::readBlock(block, contents)) {
        out->fault = contents->failure;
        return false;
    }
    std::vector<char> covered(size_t(contents->image.size()), 0);
    out->fault = renderValues(*contents, collectValues, texts, covered, out);
    if (!out->fault.isEmpty()) {
        out->values.clear();
        return false;
    }
    out->pages.reserve(contents->pages.size());
    for (const blockreader::PageTableEntry &entry : contents->pages)
        out->pages.append(pageOf(entry));
    out->fallbackText = fallbackText(contents->image, covered);
    out->success = true;
    return true;
}

} // namespace

QString fallbackPageName()
{
    return QStringLiteral("_PLC_DATA0");
}

RenderOutput renderBlock(const QByteArray &block)
{
    return renderBlock(block, true);
}

RenderOutput renderBlock(const QByteArray &block, bool collectValues)
{
    RenderOutput out;
    PageTexts<QString> texts;
    blockreader::BlockContents contents;
    if (renderTexts(block, collectValues, texts, &out, &contents)) {
        for (int i = 0; i < out.pages.size(); ++i)
            out.pages[i].text = pageText(contents.pages.at(i), texts);
    }
    return out;
}

bool localRenderIsExact()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#if defined(Q_OS_UNIX)
    return true;
#else
    return false;
#endif
#else
    const QTextCodec *codec = QTextCodec::codecForLocale();
    return codec && codec->mibEnum() == utf8Mib;
#endif
}

LocalRender renderBlockLocal8Bit(const QByteArray &block)
{
    LocalRender local;
    PageTexts<std::string> texts;
    blockreader::BlockContents contents;
    if (renderTexts(block, false, texts, &local.output, &contents)) {
        local.texts.reserve(local.output.pages.size());
        for (const blockreader::PageTableEntry &entry : contents.pages)
            local.texts.append(pageText(entry, texts));
    }
    return local;
}

} // namespace decompile
