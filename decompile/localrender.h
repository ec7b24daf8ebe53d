// Rendering a block straight into the bytes a project stores, for the
// decompile into a project: the page texts come out in the local 8-bit
// encoding without a UTF-16 text of every page and its conversion.
#pragma once

#include "common/initdatexport.h"
#include "decompile/blockrender.h"

#include <QByteArray>
#include <QVector>

namespace decompile {

struct LocalRender {
    // As renderBlock(block, false) gives it, but the page texts left empty.
    RenderOutput output;
    // The text of each page of output.pages, as toLocal8Bit() would make it.
    QVector<QByteArray> texts;
};

// True when the local 8-bit encoding is UTF-8, where the two renderings
// agree byte for byte; elsewhere render as text and convert.
INITDATBLK_EXPORT bool localRenderIsExact();

INITDATBLK_EXPORT LocalRender renderBlockLocal8Bit(const QByteArray &block);

} // namespace decompile
