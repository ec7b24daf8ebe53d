/*
 * Gathers one state of a project through the project library into a codegen::CompileInput and runs
 * codegen::compilePages on it. That state is the V area size from the PLC type and version, each
 * data page's text and password properties, the block time stamp, and a symbol lookup. A page or a
 * stamp that cannot be read is passed on as a flag, not as an error, so the in-memory compile
 * reports it as a notice. Only an unreadable PLC type or page list ends with false and a reason.
 */
#include "cli/compilereport.h"

#include "compiler/initdatblkcompiler.h"

#include <plctypes.h>
#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjsymboloperator.h>

#include <memory>

namespace cli {
namespace {

// getInstance and releaseInstance take the same owner string, so the instance taken here is
// released under the same name.
const QString owner = QStringLiteral("initdat compile report");

QString reasonOr(const QString &fallback)
{
    // Prefers the library's own last error and falls back to the given text only when that error
    // is empty.
    const QString reason = prjLastError();
    return reason.isEmpty() ? fallback : reason;
}

// A page whose text or properties cannot be read is handed on as such: the
// compile then ends with its notice where the library's compile ends.
codegen::SourcePage readPage(const QString &projectPath, const QString &name)
{
    codegen::SourcePage page;
    page.name = name;
    page.textUnreadable = !InitDatBlkCompiler::getDatBlock(projectPath, name, page.text);
    PrjObjectProperty property;
    property.getFromPrj(projectPath, PrjInitDataPages, name);
    // Whether the properties were readable is judged by prjLastError just after getFromPrj; the
    // password fields are copied either way.
    page.propertiesUnreadable = !prjLastError().isEmpty();
    page.passwordEnabled = property.pwdEnable();
    page.password = property.pwd();
    return page;
}

} // namespace

bool compileProjectInMemory(const QString &projectPath, codegen::CompileOutput *output,
                            QString *error)
{
    QString type;
    QString version;
    if (!getPrjPlcTypeVersion(projectPath, type, version)) {
        *error = reasonOr(QStringLiteral("cannot read the PLC type"));
        return false;
    }
    codegen::CompileInput input;
    input.vAreaSize = int(getPlcAddrRange(type, version, QStringLiteral("V")));
    const QStringList names = getPrjObjectChildren(projectPath, PrjInitDataPages);
    // An empty page list is an error only when the library reports one; a project with no pages
    // compiles as an empty input.
    if (names.isEmpty() && !prjLastError().isEmpty()) {
        *error = prjLastError();
        return false;
    }
    for (const QString &name : names)
        input.pages.append(readPage(projectPath, name));
    input.stamp = getInitDataBlkDateTimeStamp(projectPath);
    input.stampUnreadable = input.stamp.isEmpty();

    // The project's symbols, looked up as the library's compile does.
    const std::shared_ptr<PrjSymbolOperator> symbols(
        PrjSymbolOperator::getInstance(owner, projectPath),
        [](PrjSymbolOperator *instance) { PrjSymbolOperator::releaseInstance(owner, instance); });
    // The lambda holds the shared_ptr, so the symbol operator stays alive as long as input.lookup
    // does and is released by the deleter. standsFor is set only for a found symbol, and every
    // answer is returned as the library gave it.
    input.lookup = [symbols](QString &name, QString *standsFor) {
        Symbol symbol;
        int unused = 0;
        const int answer = symbols->specStrIsSymNameOrAddr(name, unused, symbol);
        if (answer == syntax::symbolFound)
            *standsFor = symbol.text;
        return answer;
    };
    *output = codegen::compilePages(input);
    return true;
}

} // namespace cli
