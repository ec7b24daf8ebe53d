// A document rendered once through a Printer, in the form the user asked
// for.
#pragma once

#include "cli/output/printer.h"

#include <QByteArray>

#include <functional>

namespace cli {

enum class DocumentForm { Text, Json };

// Runs `render` on a printer of `form` and returns what it printed.
QByteArray printDocument(DocumentForm form, const std::function<void(Printer &)> &render);

inline DocumentForm documentForm(bool json)
{
    return json ? DocumentForm::Json : DocumentForm::Text;
}

} // namespace cli
