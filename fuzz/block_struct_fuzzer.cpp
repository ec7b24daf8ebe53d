// Structure-aware block target: the input is a block whose page section is
// stored uncompressed, so that mutations land in the page table and the
// value descriptors instead of breaking a zlib stream:
//
//   36-byte header (missing bytes come from the header template), the V image
//   (as many bytes as the header's image length names, at most what
//   remains), then the page section as it is before compression.
//
// The block writer compresses the section and assembles the block around
// the image; the block is then read and rendered as in block_memory.
#include "block/blockformat.h"
#include "block/blockwriter.h"
#include "support/blockchecks.h"
#include "support/fuzzsupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    uchar header[blockformat::headerSize];
    std::memcpy(header, blockformat::headerTemplate, sizeof header);
    const size_t headerBytes = std::min(size, sizeof header);
    std::memcpy(header, data, headerBytes);
    const size_t rest = size - headerBytes;
    const uchar *n = header + blockformat::imageLengthOffset;
    const quint32 named =
        (quint32(n[0]) << 24) | (quint32(n[1]) << 16) | (quint32(n[2]) << 8) | n[3];
    const size_t imageLength = std::min<size_t>(named, rest);

    const char *bytes = reinterpret_cast<const char *>(data);
    const QByteArray stamp(reinterpret_cast<const char *>(header) + blockformat::stampOffset,
                           blockformat::stampSize);
    const QByteArray image(bytes + headerBytes, int(imageLength));
    const QByteArray section(bytes + headerBytes + imageLength, int(rest - imageLength));
    const QByteArray block = blockwriter::assembleBlock(stamp, image, section);

    // What the writer wrote, the reader reads back: the header, the image and
    // (within the reader's bound) the whole page section. An empty section
    // gives no zlib stream at all, which the reader refuses; the writer never
    // writes one, as a section holds at least its page count and value count.
    blockreader::BlockContents contents;
    (void)blockreader::readBlock(block, &contents);
    FUZZ_CHECK(contents.headerRead && contents.lengthsAgree && !contents.legacy);
    FUZZ_CHECK(contents.image == image);
    FUZZ_CHECK(contents.stamp == stamp);
    if (!section.isEmpty() && section.size() <= blockreader::maxSectionSize) {
        FUZZ_CHECK(contents.sectionRead);
        FUZZ_CHECK(contents.section == section);
    }
    fuzzchecks::checkBlockRendering(block);
    return 0;
}
