/*
 * Turns an export directory into the input of a compile check. It reads and checks the whole
 * export, takes the V area size from the manifest's PLC type and version, and makes one source
 * page per listed page, named by its file path. Symbol lookups are answered from the export's
 * symbols. On any failure it fills reason and subject and returns false, and input may then be
 * partly filled.
 */
#include "cli/exportedcheck.h"

#include "cli/exportreader.h"

#include <plctypes.h>

#include <QDir>
#include <QHash>

#include <memory>

namespace cli {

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
    input->vAreaSize =
        int(getPlcAddrRange(project.plcType, project.plcVersion, QStringLiteral("V")));
    // A type and version pair that the PLC table does not know gives no size above zero; the fault
    // then names the manifest, where both are written.
    if (input->vAreaSize <= 0) {
        *subject = QDir::cleanPath(directory + QLatin1Char('/') + manifestFileName());
        *reason = QStringLiteral("%1: unknown PLC type '%2' with version '%3'")
                      .arg(*subject, project.plcType, project.plcVersion);
        return false;
    }
    for (const ExportedPage &exported : project.pages) {
        codegen::SourcePage page;
        page.name = QDir::cleanPath(directory + QLatin1Char('/') + exported.file);
        page.text = exported.text;
        page.passwordEnabled = exported.passwordEnabled;
        // The protection only changes the block's bytes, never a diagnostic;
        // a password that does not decode is left out.
        if (exported.hasPassword && !decodePagePassword(exported.password, &page.password))
            page.password.clear();
        input->pages.append(page);
    }
    // The table is shared so that the lambda stored in input keeps it alive after this function
    // returns.
    auto table = std::make_shared<QHash<QString, QString>>();
    for (const PrjSymbolEntry &symbol : project.symbols)
        table->insert(symbol.name, symbol.text);
    input->lookup = [table](QString &name, QString *standsFor) {
        const auto it = table->constFind(name);
        if (it == table->constEnd())
            return syntax::symbolNotFound;
        *standsFor = it.value();
        return syntax::symbolFound;
    };
    return true;
}

} // namespace cli
