/*
 * Creates the JsonPrinter or TextPrinter for the requested form, runs the one render function on
 * it, and returns the finished bytes.
 */
#include "cli/output/printdocument.h"

#include "cli/output/jsonprinter.h"
#include "cli/output/textprinter.h"

namespace cli {

QByteArray printDocument(DocumentForm form, const std::function<void(Printer &)> &render)
{
    if (form == DocumentForm::Json) {
        JsonPrinter printer;
        render(printer);
        return printer.finish();
    }
    TextPrinter printer;
    render(printer);
    return printer.finish();
}

} // namespace cli
