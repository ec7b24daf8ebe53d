// Whole-set operations on the children of one object kind: reading every
// child with its content and properties in one query, and replacing every
// child in one store write. A compile reads all data pages and a decompile
// rewrites all of them; doing that one page at a time costs a lookup, a
// statement and (for writes) a savepoint and a stamp update per page.
#pragma once

#include "prjobjectproperty.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// One child of a project object kind as the store keeps it.
struct PrjObjectChild {
    QString name;
    PrjObjectProperty property; // password and password flag
    QByteArray content;         // for a data page: its data page record
};

// Every child of `kind` with its content and properties, in project order,
// read in one query under one snapshot of the project. On false (the project
// cannot be read; prjLastError says why) `children` is empty: a half-read
// list would look like a project with fewer pages. Counts as one store read.
PRJSERVICES_EXPORT bool getPrjObjectChildrenContent(const QString &projectPath, PrjObject kind,
                                                    QVector<PrjObjectChild> &children);

// Replaces every child of `kind` by `children`, in their order, each with its
// name, properties and content: one delete of the old children, one insert
// per new child and one stamp update (for data pages), as one store write. On
// true the project holds exactly these children; on false (an empty name, a
// name twice, any failed write) it is exactly as it was. Inside an open
// PrjStoreTransaction it joins that transaction and a failure fails its
// commit.
PRJSERVICES_EXPORT bool replacePrjObjectChildren(const QString &projectPath, PrjObject kind,
                                                 const QVector<PrjObjectChild> &children);
