#include "compiler/initdatblkcompiler.h"

#include "codegen/blockreader.h"
#include "decompile/pagereplacement.h"
#include "decompile/valueformatter.h"

#include <prjconvert.h>

namespace {

const uchar *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// The page that keeps non-zero V bytes no value descriptor accounts for.
const char fallbackPageName[] = "_PLC_DATA0";

} // namespace

bool InitDatBlkCompiler::decompileBlock(const QString &projectPath, const QByteArray &block)
{
    QVector<RebuiltPage> pages;
    // An empty block describes a project without data pages.
    if (block.isEmpty())
        return replaceDataPages(projectPath, pages);

    blockreader::BlockContents contents;
    if (!blockreader::readBlock(block, &contents))
        return false;
    const QByteArray &image = contents.image;
    const QByteArray &section = contents.section;
    QMap<unsigned int, QString> pageTexts;
    CoveredSet covered;
    // readBlock has bounded the value count by the descriptor bytes, so it fits an int.
    if (reConverData(bytesOf(image), image.size(), int(contents.valueCount),
                     bytesOf(section) + contents.descriptorOffset,
                     section.size() - contents.descriptorOffset, &pageTexts, &covered) != 0) {
        return false;
    }
    // A value on a page the table does not list would be lost without a trace.
    const std::bitset<256> known = blockreader::knownPages(contents);
    for (auto it = pageTexts.cbegin(); it != pageTexts.cend(); ++it) {
        if (it.key() > 255 || !known.test(it.key()))
            return false;
    }

    pages.reserve(contents.pages.size() + 1);
    for (const blockreader::PageTableEntry &entry : contents.pages) {
        RebuiltPage page;
        page.name = QString::fromLocal8Bit(entry.name);
        const bool enabled = entry.passwordFlag != 0;
        page.property.setPwdEnable(enabled);
        if (enabled)
            page.property.setPwd(QString::fromLocal8Bit(decodePwdLen4(entry.password)));
        // Every line the formatter starts begins with a line feed; the stored
        // text starts with its first line instead.
        page.text = pageTexts.value(entry.pageIndex).toLocal8Bit();
        if (page.text.startsWith('\n'))
            page.text.remove(0, 1);
        pages.append(page);
    }

    QString fallbackText;
    const uchar *v = bytesOf(image);
    for (int i = 0; i < image.size(); ++i) {
        if (v[i] != 0 && !covered.testBit(i))
            fallbackText += tr("VB%1     %2\n").arg(i).arg(int(qint8(v[i])));
    }
    if (!fallbackText.isEmpty()) {
        RebuiltPage page;
        page.name = QLatin1String(fallbackPageName);
        page.property.setPwdEnable(false);
        page.text = fallbackText.toLocal8Bit();
        pages.append(page);
    }
    return replaceDataPages(projectPath, pages);
}
