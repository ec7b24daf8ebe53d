// initdat dump: one read of a block, which the text listing and the JSON
// document both show.
#pragma once

#include "block/blockreader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

namespace cli {

struct DumpListing {
    int size = 0; // bytes of the block
    blockreader::BlockContents contents;
    // Header to value count read soundly; also for the empty block, which
    // has nothing to read.
    bool sound = false;
    // The value descriptors in stream order, up to the first fault.
    QVector<blockreader::ValueDescriptor> values;
    // Page names by the low 8 bits of their index, as descriptors name them.
    QHash<int, QString> pageNames;
    // The first fault of the block, or empty.
    QString fault;
};

// Reads the block and walks its descriptors once.
DumpListing readDumpListing(const QByteArray &block);

// The fault of a block file of 0 bytes: listed, but never passed as a block.
QString emptyBlockFault();

} // namespace cli
