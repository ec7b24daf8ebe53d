// File names of the pages of an exported project.
#pragma once

#include "common/initdatexport.h"

#include <QString>

namespace initdat {

// The path, relative to the export directory, of the file that holds the
// page's text: "pages/" + a readable stem + "-" + 16 hexadecimal digits of a
// hash of the exact name + ".txt". The stem keeps only ASCII letters, digits,
// '-' and '_' (at most 32 characters; a run of anything else becomes one
// '_'), and the hash
// tells apart names that differ anywhere, in case too, so every page name
// gives a name that Linux, macOS and Windows file systems all accept, that is
// unique within a project even where the file system ignores case, and that
// depends on the page name alone.
INITDATBLK_EXPORT QString pageFileName(const QString &pageName);

// True when a file name (without directory) has the form that pageFileName
// gives: STEM-HASH.txt.
INITDATBLK_EXPORT bool isPageFileName(const QString &fileName);

} // namespace initdat
