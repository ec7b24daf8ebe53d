// Checks shared by the in-memory block targets: a block is read, its
// descriptors walked and rendered into page texts with no project store, and
// the three views of it must agree.
#pragma once

#include "block/blockreader.h"
#include "decompile/blockrender.h"
#include "decompile/valueformatter.h"
#include "fuzzsupport.h"

#include <QBitArray>
#include <QMap>
#include <QStringList>

namespace fuzzchecks {

inline const uchar *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// Every rendered line is an address with at least one value behind it. The
// one exception: a page whose first descriptor continues a line (a flag the
// block may carry) starts with ", " and that value.
inline void checkPageText(const QString &text)
{
    if (text.isEmpty())
        return;
    const bool firstContinues = !text.startsWith(QLatin1Char('\n'));
    FUZZ_CHECK(!firstContinues || text.startsWith(QLatin1String(", ")));
    const QStringList lines = text.mid(firstContinues ? 0 : 1).split(QLatin1Char('\n'));
    for (int i = firstContinues ? 1 : 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        FUZZ_CHECK(line.startsWith(QLatin1String("VB")) || line.startsWith(QLatin1String("VW")) ||
                   line.startsWith(QLatin1String("VD")));
        FUZZ_CHECK(line.contains(QLatin1String("    ")));
    }
}

// Reads `block` as the decompiler does, without a store: the reader, the
// descriptor walk and the formatter must agree on whether the block is
// sound, and on which V bytes its values cover. True when it is sound.
inline bool checkBlockRendering(const QByteArray &block)
{
    blockreader::BlockContents contents;
    const bool read = blockreader::readBlock(block, &contents);
    const QString fault = blockreader::firstFault(block);
    FUZZ_CHECK(read == contents.fault.isEmpty());
    if (!read) {
        FUZZ_CHECK(!fault.isEmpty());
        return false;
    }
    FUZZ_CHECK(contents.image.size() == int(contents.imageLength));
    FUZZ_CHECK(contents.pages.size() == contents.pageCount);
    FUZZ_CHECK(contents.descriptorOffset <= contents.section.size());

    const QByteArray &image = contents.image;
    const uchar *stream = bytesOf(contents.section) + contents.descriptorOffset;
    const int streamLength = contents.section.size() - contents.descriptorOffset;
    const std::bitset<256> known = blockreader::knownPages(contents);

    // The walk, as the listing and firstFault see the descriptors.
    blockreader::DescriptorWalker walker(bytesOf(image), image.size(), stream, streamLength);
    walker.setKnownPages(known);
    QBitArray walked(image.size());
    bool walkSound = true;
    for (quint32 i = 0; i < contents.valueCount; ++i) {
        blockreader::ValueDescriptor d;
        if (!walker.next(&d)) {
            FUZZ_CHECK(!walker.fault().isEmpty());
            walkSound = false;
            break;
        }
        FUZZ_CHECK(d.address >= 0 && d.width >= 0 && d.width <= image.size() - d.address);
        for (int k = 0; k < d.width; ++k)
            walked.setBit(d.address + k);
    }
    FUZZ_CHECK(walkSound == fault.isEmpty());

    // The rendering, as the decompiler does it.
    QMap<unsigned int, QString> pageTexts;
    CoveredSet covered;
    const int rendered = reConverData(bytesOf(image), image.size(), int(contents.valueCount),
                                      stream, streamLength, &pageTexts, &covered);
    bool pagesKnown = true;
    for (auto it = pageTexts.cbegin(); it != pageTexts.cend(); ++it)
        pagesKnown = pagesKnown && it.key() < 256 && known.test(it.key());
    FUZZ_CHECK((rendered == 0 && pagesKnown) == walkSound);

    // The whole render of the decompile: never for a block the walk refuses,
    // and then with one value per descriptor.
    const decompile::RenderOutput render = decompile::renderBlock(block);
    FUZZ_CHECK(!render.success || walkSound);
    if (!walkSound)
        return false;
    if (render.success) {
        FUZZ_CHECK(render.values.size() == int(contents.valueCount));
        FUZZ_CHECK(render.pages.size() == contents.pages.size());
        for (const decompile::RenderedPage &page : render.pages)
            FUZZ_CHECK(!page.text.startsWith(QLatin1Char('\n')) &&
                       !page.text.endsWith(QLatin1Char('\n')));
    }

    FUZZ_CHECK(covered == walked);
    for (auto it = pageTexts.cbegin(); it != pageTexts.cend(); ++it)
        checkPageText(it.value());
    return true;
}

} // namespace fuzzchecks
