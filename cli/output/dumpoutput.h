// initdat dump: the block listing, rendered once for its text and JSON forms.
#pragma once

#include "cli/output/dumplisting.h"
#include "cli/output/printer.h"

#include <QString>

namespace cli {

// The listing of the block read from `path`, as far as it is sound, then its
// first fault. `textconv` leaves the path and the time stamp out of the text
// (git hands over a temporary file, and every compile renews the stamp).
void renderDump(Printer &printer, const QString &path, bool textconv, const DumpListing &listing);

} // namespace cli
