#include "decompile/blockrender.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "decompile/valueformatter.h"

#include <prjconvert.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <vector>

namespace decompile {
namespace {

const uchar *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// The text of one page as pieces are appended: a new line starts with a line
// feed, which the stored text drops for its first line.
struct PageText {
    QString text;
    int lines = 0;
    bool startsWithNewLine = false;
};

// Appends one value's piece to its page; `value`, when asked for, gets its
// text and line.
void appendValue(PageText &page, const blockreader::ValueDescriptor &d, const uchar *image,
                 RenderedValue *value)
{
    const bool startsLine = d.continuation != blockformat::continuationFlag;
    if (page.text.isEmpty())
        page.startsWithNewLine = startsLine;
    if (startsLine)
        ++page.lines;
    valueformatter::appendPiece(&page.text, d.tag, d.continuation, d.address, image + d.address,
                                d.width);
    if (!value)
        return;
    // The value's text is the piece without its start (", " or the address).
    value->text = valueformatter::valueText(d.tag, image + d.address, d.width);
    value->line = page.startsWithNewLine ? page.lines : page.lines + 1;
}

// Walks and renders every descriptor; the first fault ends the walk.
block::Fault renderValues(const blockreader::BlockContents &contents, bool collectValues,
                          std::array<PageText, 256> &texts, std::vector<char> &covered,
                          RenderOutput *out)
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
        std::fill_n(covered.begin() + d.address, d.width, char(1));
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

QString fallbackText(const QByteArray &image, const std::vector<char> &covered)
{
    QString text;
    const uchar *v = bytesOf(image);
    for (int i = 0; i < image.size(); ++i) {
        if (v[i] != 0 && !covered[size_t(i)])
            text += QCoreApplication::translate("InitDatBlkCompiler", "VB%1     %2\n")
                        .arg(i)
                        .arg(int(qint8(v[i])));
    }
    return text;
}

RenderedPage renderedPage(const blockreader::PageTableEntry &entry,
                          const std::array<PageText, 256> &texts)
{
    RenderedPage page;
    page.name = QString::fromLocal8Bit(entry.name);
    page.pageIndex = entry.pageIndex;
    page.passwordEnabled = entry.passwordFlag != 0;
    if (page.passwordEnabled)
        page.password = QString::fromLocal8Bit(decodePwdLen4(entry.password));
    // A descriptor names a page by the low 8 bits only; a larger index is
    // named by none.
    if (entry.pageIndex < texts.size()) {
        const QString &text = texts[entry.pageIndex].text;
        page.text = text.startsWith(QLatin1Char('\n')) ? text.mid(1) : text;
    }
    return page;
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
    if (block.isEmpty()) {
        out.emptyBlock = true;
        out.success = true;
        return out;
    }
    blockreader::BlockContents contents;
    if (!blockreader::readBlock(block, &contents)) {
        out.fault = contents.failure;
        return out;
    }
    std::array<PageText, 256> texts;
    std::vector<char> covered(size_t(contents.image.size()), 0);
    out.fault = renderValues(contents, collectValues, texts, covered, &out);
    if (!out.fault.isEmpty()) {
        out.values.clear();
        return out;
    }
    out.pages.reserve(contents.pages.size());
    for (const blockreader::PageTableEntry &entry : contents.pages)
        out.pages.append(renderedPage(entry, texts));
    out.fallbackText = fallbackText(contents.image, covered);
    out.success = true;
    return out;
}

} // namespace decompile
