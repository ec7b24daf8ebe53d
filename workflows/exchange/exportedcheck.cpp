#include "workflows/exchange/exportedcheck.h"

#include "workflows/exchange/exportmap.h"
#include "workflows/exchange/exportreader.h"

#include <QDir>

namespace initdat {

bool readExportedCheck(const QString &directory, codegen::CompileInput *input, QString *reason,
                       QString *subject)
{
    ExportedProject project;
    ImportFault fault;
    QStringList bomFiles;
    QStringList readFiles;
    if (!readExportDirectory(directory, &project, &fault, &bomFiles, &readFiles)) {
        *reason = fault.text();
        *subject = fault.file.isEmpty() ? directory : fault.file;
        return false;
    }
    // The same compile input as the map and the size of an export; only the
    // page names differ: a diagnostic names the page's file as the user
    // reaches it from here.
    QString error;
    if (!compileInputOfExport(project, input, &error)) {
        *subject = QDir::cleanPath(directory + QLatin1Char('/') + manifestFileName());
        *reason = QStringLiteral("%1: %2").arg(*subject, error);
        return false;
    }
    for (int i = 0; i < input->pages.size(); ++i)
        input->pages[i].name =
            QDir::cleanPath(directory + QLatin1Char('/') + project.pages.at(i).file);
    return true;
}

} // namespace initdat
