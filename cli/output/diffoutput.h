// A comparison of two memory maps as text, one difference per line, and as
// one JSON document.
#pragma once

#include "workflows/diff/memorydiff.h"

#include <QByteArray>
#include <QString>

namespace cli {

struct DiffInput {
    QString path;
    bool fromBlock = false;
};

QByteArray diffText(const initdat::MapDiff &diff, const DiffInput &a, const DiffInput &b);
QByteArray diffJson(const initdat::MapDiff &diff, const DiffInput &a, const DiffInput &b);

} // namespace cli
