// Value-level comparison of two memory maps: values added, removed, changed
// or moved (to another address or another page), changes of the page table
// (pages added, removed, reordered, protection switched) and of the sizes.
// A line number alone makes no difference: a project's lines count its
// comments and blank lines, a block's lines are those of the rebuilt pages.
#pragma once

#include "common/initdatexport.h"

#include "workflows/map/memorymap.h"

#include <QVector>

namespace initdat {

struct ValueSide {
    bool present = false;
    int address = 0;
    int width = 0;
    int tag = 0;
    QString text;
    QString page;
    int line = 0;
};

struct ValueChange {
    enum Kind { Added, Removed, Changed, Moved };
    Kind kind = Changed;
    ValueSide a;
    ValueSide b;
};

struct PageSide {
    bool present = false;
    int index = 0;
    bool passwordEnabled = false;
};

struct PageChange {
    enum Kind { Added, Removed, Reordered, Protection };
    Kind kind = Added;
    QString name;
    PageSide a;
    PageSide b;
};

struct INITDATBLK_EXPORT MapDiff {
    bool vSizeChanged = false; // only when both sides know their V memory size
    int vSizeA = 0;
    int vSizeB = 0;
    bool imageChanged = false;
    int imageA = 0;
    int imageB = 0;
    QVector<PageChange> pages;
    QVector<ValueChange> values; // in ascending address order of their first side

    bool same() const
    {
        return !vSizeChanged && !imageChanged && pages.isEmpty() && values.isEmpty();
    }
};

INITDATBLK_EXPORT MapDiff diffMaps(const MemoryMap &a, const MemoryMap &b);

INITDATBLK_EXPORT const char *changeName(ValueChange::Kind kind);
INITDATBLK_EXPORT const char *changeName(PageChange::Kind kind);

} // namespace initdat
