/*
 * Reads a block once into a DumpListing. An empty block is marked sound with a fixed fault and
 * nothing else read. A block that readBlock rejects keeps the reader's fault, and no descriptors
 * are walked for it. A sound block has its descriptors walked, and the walk's fault text is kept.
 */
#include "cli/output/dumplisting.h"

namespace cli {

QString emptyBlockFault()
{
    return QStringLiteral("the block is empty (0 bytes)");
}

DumpListing readDumpListing(const QByteArray &block)
{
    DumpListing listing;
    listing.size = block.size();
    if (block.isEmpty()) {
        listing.sound = true;
        listing.fault = emptyBlockFault();
        return listing;
    }
    listing.sound = blockreader::readBlock(block, &listing.contents);
    for (const blockreader::PageTableEntry &page : listing.contents.pages)
        listing.pageNames.insert(page.pageIndex & 0xFF, QString::fromLocal8Bit(page.name));
    if (!listing.sound) {
        listing.fault = listing.contents.fault;
        return listing;
    }
    listing.fault = blockreader::walkDescriptors(listing.contents, &listing.values).text();
    return listing;
}

} // namespace cli
