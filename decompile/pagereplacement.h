// Replacing all data pages of a project by rebuilt ones, all or nothing.
#pragma once

#include "decompile/blockrender.h"
#include "decompile/localrender.h"

#include <prjobjectproperty.h>

#include <QByteArray>
#include <QString>
#include <QVector>

struct RebuiltPage {
    QString name;
    PrjObjectProperty property; // password flag and password to restore
    QByteArray text;            // page text in the local 8-bit encoding
};

// Deletes every data page of the project and creates `pages` in their order,
// each with its properties and its data page record, in one store write: on
// true the project holds exactly these pages, on false it is exactly as it
// was (a refused name, a name twice, any failed store write).
[[nodiscard]] bool replaceDataPages(const QString &projectPath, QVector<RebuiltPage> &pages);

// Replaces the data pages by the pages a rendered block describes (and
// "_PLC_DATA0" when its fallback text is not empty), all or nothing.
[[nodiscard]] bool replacePages(const QString &projectPath,
                                const decompile::RenderOutput &rendered);
// The same from a block rendered into the bytes a project stores.
[[nodiscard]] bool replacePages(const QString &projectPath, const decompile::LocalRender &rendered);
