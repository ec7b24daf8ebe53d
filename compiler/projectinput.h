// What a compile reads from the project: PLC V size, every data page with its
// text and password settings, and the block's time stamp.
#pragma once

#include "codegen/pagecompiler.h"

#include <prjsymboloperator.h>

#include <QString>

namespace projectinput {

// A symbol lookup through the project's symbol operator (none when null).
syntax::SymbolLookup lookupThrough(PrjSymbolOperator *symbols);

// Fills everything but the lookup and the prior error count. Stops reading at
// the first page whose record cannot be read (marked textUnreadable). False
// when the page list itself cannot be read.
bool read(const QString &projectPath, codegen::CompileInput *input);

} // namespace projectinput
