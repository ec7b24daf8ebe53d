// The memory map of an exported project directory: the files are read as an
// import reads them and the pages compiled in memory with the export's PLC
// type and symbols, so the map is the one of the project an import would
// build. Nothing is written.
#pragma once

#include "common/initdatexport.h"

#include "workflows/exchange/exportedproject.h"
#include "workflows/map/mapsource.h"

#include "codegen/pagecompiler.h"

#include <QString>

namespace initdat {

// The line checker's lookup of `symbols`: a name stands for a symbol's text
// when it is exactly the symbol's name, as the project's symbol table looks
// names up.
INITDATBLK_EXPORT syntax::SymbolLookup symbolLookupOf(const QList<PrjSymbolEntry> &symbols);

// The compile input of an exported project: its pages with their protection,
// the V memory of its PLC type and a lookup of its global symbols. False with
// a reason when the PLC type names no V memory.
[[nodiscard]] INITDATBLK_EXPORT bool
compileInputOfExport(const ExportedProject &project, codegen::CompileInput *input, QString *error);

// Reads and compiles the export in `directory`. A fault of the files gives
// one line in `failure->reason`; pages that do not compile give the compile's
// messages in `failure->messages`, as a compile of the imported project
// would print them.
[[nodiscard]] INITDATBLK_EXPORT bool mapFromExportDirectory(const QString &directory,
                                                            MemoryMap *map, MapFailure *failure);

} // namespace initdat
