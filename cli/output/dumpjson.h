// initdat dump --json: the block listing as one JSON document.
#pragma once

#include "cli/output/dumplisting.h"

#include <QString>

namespace cli {

// Writes the document for the block read from `path` to standard output and
// returns the exit code: 0 for a sound block, 1 for a damaged or empty one
// (listed as far as it is sound, with its fault also on standard error).
int writeDumpJson(const QString &path, const DumpListing &listing);

} // namespace cli
