/*
 * Compares two memory maps in three independent parts: the V memory and image sizes, the page
 * table by page name, and the values. Values are grouped by address in each map, and the two
 * address lists are walked together like a merge. Values at a shared address are paired by
 * position. The leftovers of both sides are then matched by page, width, tag and text into moves,
 * and the rest become removals and additions. The value changes are finally ordered by the address
 * of their first side.
 */
#include "workflows/diff/memorydiff.h"

#include <QHash>

#include <climits>

#include <algorithm>

namespace initdat {

namespace {

// value.page is an index into map.pages; the side keeps the page's name, so pages of the two maps
// compare by name, not by position.
ValueSide sideOf(const MemoryMap &map, const MapValue &value)
{
    ValueSide side;
    side.present = true;
    side.address = value.address;
    side.width = value.width;
    side.tag = value.tag;
    side.text = value.text;
    side.page = map.pages.at(value.page).name;
    side.line = value.line;
    return side;
}

// Address, page and line are left out: compareAt calls this only for values at one address and
// reports a page difference on its own as a move.
bool sameValue(const ValueSide &a, const ValueSide &b)
{
    return a.width == b.width && a.tag == b.tag && a.text == b.text;
}

ValueChange change(ValueChange::Kind kind, const ValueSide &a, const ValueSide &b)
{
    ValueChange c;
    c.kind = kind;
    c.a = a;
    c.b = b;
    return c;
}

// Values at the same address are compared in order; a value whose bytes or
// form differ is changed, one that only went to another page is moved.
void compareAt(const QVector<ValueSide> &a, const QVector<ValueSide> &b,
               QVector<ValueChange> *changes, QVector<ValueSide> *removed,
               QVector<ValueSide> *added)
{
    // Example: three values at an address in a and one in b. Index 0 is compared, and a's indices
    // 1 and 2 go to removed for pairMoves.
    const int common = qMin(a.size(), b.size());
    for (int i = 0; i < common; ++i) {
        if (!sameValue(a.at(i), b.at(i)))
            changes->append(change(ValueChange::Changed, a.at(i), b.at(i)));
        else if (a.at(i).page != b.at(i).page)
            changes->append(change(ValueChange::Moved, a.at(i), b.at(i)));
    }
    for (int i = common; i < a.size(); ++i)
        removed->append(a.at(i));
    for (int i = common; i < b.size(); ++i)
        added->append(b.at(i));
}

// Consecutive values with the same address form one group, and addresses gets one entry per group,
// parallel to the result. The merge in diffValues relies on each map listing its values in
// ascending address order.
QVector<QVector<ValueSide>> groupByAddress(const MemoryMap &map, QVector<int> *addresses)
{
    QVector<QVector<ValueSide>> groups;
    for (const MapValue &value : map.values) {
        if (addresses->isEmpty() || addresses->last() != value.address) {
            addresses->append(value.address);
            groups.append(QVector<ValueSide>());
        }
        groups.last().append(sideOf(map, value));
    }
    // Values that occupy no byte share their address with the next value;
    // which of them a block lists first is not fixed, so order them alike.
    for (QVector<ValueSide> &group : groups) {
        std::stable_sort(group.begin(), group.end(),
                         [](const ValueSide &x, const ValueSide &y) { return x.width < y.width; });
    }
    return groups;
}

// A removed value and an added one with the same page, width, form and text
// are one value that moved to another address.
void pairMoves(const QVector<ValueSide> &removed, const QVector<ValueSide> &added,
               QVector<ValueChange> *changes)
{
    QHash<QString, QVector<int>> addedByKey;
    auto keyOf = [](const ValueSide &v) {
        // The separator keeps fields from running together, as width 1 with tag 23 against width
        // 12 with tag 3. The text comes last, so nothing in it can shift the other fields.
        return QStringLiteral("%1\x1f%2\x1f%3\x1f").arg(v.width).arg(v.tag).arg(v.page) + v.text;
    };
    // Indices are pushed from last to first, so takeLast hands out the lowest unused one. With
    // equal keys at added indices 1 and 4, the first matching removal pairs with 1 and the next
    // with 4.
    for (int i = added.size() - 1; i >= 0; --i)
        addedByKey[keyOf(added.at(i))].append(i);
    QVector<bool> addedUsed(added.size(), false);
    for (const ValueSide &old : removed) {
        QVector<int> &candidates = addedByKey[keyOf(old)];
        if (candidates.isEmpty()) {
            changes->append(change(ValueChange::Removed, old, ValueSide()));
            continue;
        }
        const int i = candidates.takeLast();
        addedUsed[i] = true;
        changes->append(change(ValueChange::Moved, old, added.at(i)));
    }
    // Additions that no removal claimed come after all removals and moves, in their order in b.
    for (int i = 0; i < added.size(); ++i) {
        if (!addedUsed.at(i))
            changes->append(change(ValueChange::Added, ValueSide(), added.at(i)));
    }
}

int firstAddress(const ValueChange &c)
{
    return c.a.present ? c.a.address : c.b.address;
}

QVector<ValueChange> diffValues(const MemoryMap &a, const MemoryMap &b)
{
    QVector<int> addressesA;
    QVector<int> addressesB;
    const QVector<QVector<ValueSide>> groupsA = groupByAddress(a, &addressesA);
    const QVector<QVector<ValueSide>> groupsB = groupByAddress(b, &addressesB);
    QVector<ValueChange> changes;
    QVector<ValueSide> removed;
    QVector<ValueSide> added;
    int i = 0;
    int j = 0;
    const QVector<ValueSide> none;
    while (i < groupsA.size() || j < groupsB.size()) {
        // INT_MAX stands for an exhausted side, so the other side's remaining groups are each
        // compared against the empty none group.
        const int addrA = i < groupsA.size() ? addressesA.at(i) : INT_MAX;
        const int addrB = j < groupsB.size() ? addressesB.at(j) : INT_MAX;
        if (addrA == addrB)
            compareAt(groupsA.at(i++), groupsB.at(j++), &changes, &removed, &added);
        else if (addrA < addrB)
            compareAt(groupsA.at(i++), none, &changes, &removed, &added);
        else
            compareAt(none, groupsB.at(j++), &changes, &removed, &added);
    }
    pairMoves(removed, added, &changes);
    // Stable, so at one address the changes from compareAt stay ahead of those pairMoves appended.
    // A removal or move sorts by its a side, an addition by its b side.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const ValueChange &x, const ValueChange &y) {
                         return firstAddress(x) < firstAddress(y);
                     });
    return changes;
}

PageSide pageSide(const MemoryMap &map, int index)
{
    PageSide side;
    side.present = true;
    side.index = index;
    side.passwordEnabled = map.pages.at(index).passwordEnabled;
    return side;
}

int indexOf(const MemoryMap &map, const QString &name)
{
    for (int i = 0; i < map.pages.size(); ++i) {
        if (map.pages.at(i).name == name)
            return i;
    }
    return -1;
}

// Pages that both sides have, in the order of `map`.
QStringList commonPages(const MemoryMap &map, const MemoryMap &other)
{
    QStringList names;
    for (const MapPage &page : map.pages) {
        if (indexOf(other, page.name) >= 0)
            names.append(page.name);
    }
    return names;
}

QVector<PageChange> diffPages(const MemoryMap &a, const MemoryMap &b)
{
    QVector<PageChange> changes;
    // Positions are taken among the pages both maps have, so adding or removing a page does not
    // make the others count as reordered. Example: with a as p, q, r and b as q, p, orderA is p, q
    // and orderB is q, p. So p and q are reordered and r is removed.
    const QStringList orderA = commonPages(a, b);
    const QStringList orderB = commonPages(b, a);
    for (int i = 0; i < a.pages.size(); ++i) {
        PageChange c;
        c.name = a.pages.at(i).name;
        c.a = pageSide(a, i);
        const int j = indexOf(b, c.name);
        if (j < 0) {
            c.kind = PageChange::Removed;
            changes.append(c);
            continue;
        }
        c.b = pageSide(b, j);
        // c is appended once for each kind that applies, so one page can be reported both as
        // reordered and for protection.
        if (orderA.indexOf(c.name) != orderB.indexOf(c.name)) {
            c.kind = PageChange::Reordered;
            changes.append(c);
        }
        if (c.a.passwordEnabled != c.b.passwordEnabled) {
            c.kind = PageChange::Protection;
            changes.append(c);
        }
    }
    for (int j = 0; j < b.pages.size(); ++j) {
        if (indexOf(a, b.pages.at(j).name) >= 0)
            continue;
        PageChange c;
        c.kind = PageChange::Added;
        c.name = b.pages.at(j).name;
        c.b = pageSide(b, j);
        changes.append(c);
    }
    return changes;
}

} // namespace

MapDiff diffMaps(const MemoryMap &a, const MemoryMap &b)
{
    MapDiff diff;
    diff.vSizeA = a.vSize;
    diff.vSizeB = b.vSize;
    // A size of zero or less on either side gives no change: 2048 against 0 is not reported, while
    // 2048 against 4096 is.
    diff.vSizeChanged = a.vSize > 0 && b.vSize > 0 && a.vSize != b.vSize;
    diff.imageA = a.imageLength;
    diff.imageB = b.imageLength;
    diff.imageChanged = a.imageLength != b.imageLength;
    diff.pages = diffPages(a, b);
    diff.values = diffValues(a, b);
    return diff;
}

const char *changeName(ValueChange::Kind kind)
{
    // The last kind falls through to the return after the switch, which also answers for a value
    // outside the enumeration.
    switch (kind) {
    case ValueChange::Added:
        return "added";
    case ValueChange::Removed:
        return "removed";
    case ValueChange::Moved:
        return "moved";
    case ValueChange::Changed:
        break;
    }
    return "changed";
}

const char *changeName(PageChange::Kind kind)
{
    switch (kind) {
    case PageChange::Added:
        return "added";
    case PageChange::Removed:
        return "removed";
    case PageChange::Reordered:
        return "reordered";
    case PageChange::Protection:
        break;
    }
    return "protection";
}

} // namespace initdat
