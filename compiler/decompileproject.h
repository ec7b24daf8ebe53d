// Decompiling a block into a project with the reason for a refusal, for hosts
// that show it (the command line). The exported class's entry point gives the
// same result without the reason.
#pragma once

#include "common/initdatexport.h"

#include <QByteArray>
#include <QString>

namespace initdat {

// Replaces the project's data pages by the pages `block` describes; true
// when they were replaced (the empty block deletes them all). On false the
// project is unchanged and `refusal` (may be null) holds why the block was
// refused, one line with the offset of the fault ("page section offset 18:
// invalid value type tag 8"), or is empty when the block was sound and the
// project store failed.
INITDATBLK_EXPORT bool decompileProject(const QString &projectPath, const QByteArray &block,
                                        QString *refusal);

} // namespace initdat
