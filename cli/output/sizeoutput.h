// The size report as a table in the manner of a linker's memory usage report
// (the region, then bytes and values per page, then the limits) and as one
// JSON document.
#pragma once

#include "workflows/map/sizereport.h"

#include <QByteArray>
#include <QString>

namespace cli {

QByteArray sizeText(const initdat::SizeReport &report);
QByteArray sizeJson(const initdat::SizeReport &report);

// "+12", "-3", "0".
QString signedText(qint64 number);

} // namespace cli
