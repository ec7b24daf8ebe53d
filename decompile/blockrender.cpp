#include "decompile/blockrender.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "decompile/valueformatter.h"

#include <prjconvert.h>

#include <QBitArray>
#include <QCoreApplication>

#include <array>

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

void appendValue(PageText &page, const blockreader::ValueDescriptor &d, RenderedValue *value)
{
    if (page.text.isEmpty())
        page.startsWithNewLine = d.continuation != blockformat::continuationFlag;
    if (d.continuation == blockformat::continuationFlag) {
        page.text += QLatin1String(", ");
    } else {
        page.text += QLatin1Char('\n');
        page.text += QLatin1String(valueformatter::addressPrefix(d.tag));
        page.text += QString::number(d.address);
        page.text += QLatin1String("    ");
        ++page.lines;
    }
    page.text += value->text;
    value->line = page.startsWithNewLine ? page.lines : page.lines + 1;
}

// Walks and renders every descriptor; the first fault ends the walk.
block::Fault renderValues(const blockreader::BlockContents &contents, bool collectValues,
                          std::array<PageText, 256> &texts, QBitArray &covered, RenderOutput *out)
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
        value.address = d.address;
        value.width = d.width;
        value.tag = d.tag;
        value.continuation = d.continuation;
        value.pageIndex = d.pageIndex;
        value.text = valueformatter::valueText(d.tag, image + d.address, d.width);
        appendValue(texts[d.pageIndex], d, &value);
        if (d.width > 0)
            covered.fill(true, d.address, d.address + d.width);
        if (collectValues)
            out->values.append(value);
    }
    return block::Fault();
}

QString fallbackText(const QByteArray &image, const QBitArray &covered)
{
    QString text;
    const uchar *v = bytesOf(image);
    for (int i = 0; i < image.size(); ++i) {
        if (v[i] != 0 && !covered.testBit(i))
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
        page.text = texts[entry.pageIndex].text;
        if (page.text.startsWith(QLatin1Char('\n')))
            page.text.remove(0, 1);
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
    QBitArray covered(contents.image.size());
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
