// What the page commands share: the project argument and the page text read
// from a file or standard input.
#pragma once

#include "cli/commands/commandline.h"

#include <QString>

namespace cli {

void addProjectArgument(CommandLine &line);
// The page text from FILE or standard input, bytes exactly as given (line
// ends included) apart from a leading byte order mark, which is dropped with
// a warning. Prints why when it cannot be read.
[[nodiscard]] bool readPageText(const QString &file, QString *text);

} // namespace cli
