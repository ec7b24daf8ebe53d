// initdat dump --json: the block listing as one JSON document.
#pragma once

#include <QByteArray>
#include <QString>

namespace cli {

// Writes the document for `block` read from `path` to standard output and
// returns the exit code: 0 for a sound block, 1 for a damaged one (listed as
// far as it is sound, with its fault also on standard error).
int writeDumpJson(const QString &path, const QByteArray &block);

} // namespace cli
