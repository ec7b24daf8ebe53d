// The block decompiler without a project: a compiled block becomes the page
// list it describes, each page's text as the decompile writes it, and the
// text of the page that keeps uncovered V bytes. Nothing is written.
#pragma once

#include "block/bytecursor.h"
#include "common/initdatexport.h"

#include <QString>
#include <QVector>

namespace decompile {

// The page that keeps non-zero V bytes no value descriptor accounts for.
INITDATBLK_EXPORT QString fallbackPageName(); // "_PLC_DATA0"

struct RenderedPage {
    QString name;
    quint16 pageIndex = 0;
    bool passwordEnabled = false;
    QString password; // decoded; empty when the password is not enabled
    QString text;     // lines separated by line feeds, no leading or trailing one
};

struct RenderedValue {
    int address = 0; // V offset of its first byte
    int width = 0;   // bytes it covers
    quint8 tag = 0;
    quint8 continuation = 0;
    int pageIndex = 0; // as the descriptor names it (low 8 bits)
    int line = 0;      // 1-based line in its page's rebuilt text
    QString text;      // the value as the page text writes it: "16#05", "+5", "'AB'"
};

struct RenderOutput {
    bool success = false;
    block::Fault fault;            // why the block was refused (success false)
    bool emptyBlock = false;       // the empty block: stands for a project without pages
    QVector<RenderedPage> pages;   // in page-table order
    QString fallbackText;          // content of "_PLC_DATA0"; empty: no such page
    QVector<RenderedValue> values; // in descriptor order
};

// Reads and renders the whole block; on a fault nothing but the fault is set.
INITDATBLK_EXPORT RenderOutput renderBlock(const QByteArray &block);
// The same; `values` is filled only when `collectValues` is set.
INITDATBLK_EXPORT RenderOutput renderBlock(const QByteArray &block, bool collectValues);

} // namespace decompile
