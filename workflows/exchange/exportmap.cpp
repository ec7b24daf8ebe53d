/*
 * Builds the memory map of an export directory by chaining four steps: readExportDirectory,
 * compileInputOfExport, compilePages and mapFromCompile. The first failing step ends the chain. A
 * file fault becomes one reason line, and a failed compile becomes its message lines.
 * symbolLookupOf turns the export's symbol list into the lookup that the compile input carries.
 */
#include "workflows/exchange/exportmap.h"

#include "workflows/exchange/exportreader.h"

#include <plctypes.h>

#include <QHash>

#include <memory>

namespace initdat {

syntax::SymbolLookup symbolLookupOf(const QList<PrjSymbolEntry> &symbols)
{
    // The table is shared so that the returned lambda keeps it alive after this function returns,
    // and every copy of the lookup uses the one table.
    auto table = std::make_shared<QHash<QString, QString>>();
    for (const PrjSymbolEntry &symbol : symbols)
        table->insert(symbol.name, symbol.text);
    return [table](QString &name, QString *standsFor) {
        const auto it = table->constFind(name);
        if (it == table->constEnd())
            return syntax::symbolNotFound;
        *standsFor = it.value();
        return syntax::symbolFound;
    };
}

bool compileInputOfExport(const ExportedProject &project, codegen::CompileInput *input,
                          QString *error)
{
    *input = codegen::CompileInput();
    // Zero or less means that this PLC type and version have no V area to compile into.
    input->vAreaSize =
        int(getPlcAddrRange(project.plcType, project.plcVersion, QStringLiteral("V")));
    if (input->vAreaSize <= 0) {
        *error = QStringLiteral("PLC type '%1' version '%2' names no V memory")
                     .arg(project.plcType, project.plcVersion);
        return false;
    }
    for (const ExportedPage &exported : project.pages) {
        codegen::SourcePage page;
        page.name = exported.name;
        page.text = exported.text;
        page.passwordEnabled = exported.passwordEnabled;
        // The reader accepts only passwords that decode; an import stores
        // the decoded text, so the compile sees the same.
        if (exported.hasPassword && !decodePagePassword(exported.password, &page.password)) {
            *error = QStringLiteral("page '%1': its password bytes decode to no password")
                         .arg(exported.name);
            return false;
        }
        input->pages.append(page);
    }
    input->lookup = symbolLookupOf(project.symbols);
    return true;
}

bool mapFromExportDirectory(const QString &directory, MemoryMap *map, MapFailure *failure)
{
    *map = MemoryMap();
    ExportedProject project;
    ImportFault fault;
    QStringList bomFiles;
    QStringList readFiles;
    // The default Texts form is used, so project.symbols feeds the lookup and symbolTable stays
    // empty.
    if (!readExportDirectory(directory, &project, &fault, &bomFiles, &readFiles)) {
        failure->reason = fault.text();
        return false;
    }
    codegen::CompileInput input;
    QString error;
    if (!compileInputOfExport(project, &input, &error)) {
        // The error is prefixed with the directory, because it names no file.
        failure->reason = QStringLiteral("%1: %2").arg(directory, error);
        return false;
    }
    const codegen::CompileOutput output = codegen::compilePages(input);
    if (!output.success()) {
        // The diagnostics come first, then the compile's notices.
        for (const codegen::Diagnostic &d : output.diagnostics)
            failure->messages.append(d.text);
        failure->messages.append(output.notices);
        return false;
    }
    mapFromCompile(input, output, map);
    return true;
}

} // namespace initdat
