// The size report, rendered once for its two forms: tables in the manner of a
// linker's memory usage report (the region, then bytes and values per page,
// then the limits) and one JSON document.
#pragma once

#include "cli/output/printer.h"
#include "workflows/map/sizereport.h"

#include <QString>

namespace cli {

void renderSize(Printer &printer, const initdat::SizeReport &report);

// "+12", "-3", "0".
QString signedText(qint64 number);

} // namespace cli
