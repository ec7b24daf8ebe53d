// The reasons the project store gives for its failures, worded for a
// message that names the project.
#pragma once

#include "common/initdatexport.h"

#include <QString>

namespace initdat {

INITDATBLK_EXPORT bool pageExists(const QString &projectPath, const QString &pageName);
// The store's reason for its last failure, or `fallback` when it gave none.
INITDATBLK_EXPORT QString storeReason(const QString &fallback);
// "PROJECT: REASON" for a failure of the store; a reason that already names
// the project ("p.idp is not a project ...", "cannot create project p.idp:
// ...") stands alone, so that the path is not named twice.
INITDATBLK_EXPORT QString projectMessage(const QString &projectPath, const QString &reason);

} // namespace initdat
