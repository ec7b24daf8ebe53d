// A comparison of two memory maps, rendered once for its two forms: text with
// one difference per line, and one JSON document.
#pragma once

#include "cli/output/printer.h"
#include "workflows/diff/memorydiff.h"

#include <QString>

namespace cli {

struct DiffInput {
    QString path;
    bool fromBlock = false;
};

void renderDiff(Printer &printer, const initdat::MapDiff &diff, const DiffInput &a,
                const DiffInput &b);

} // namespace cli
