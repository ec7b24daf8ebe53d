#include "compiler/projectinput.h"

#include "block/datapagerecord.h"

#include <plctypes.h>
#include <prjobjectproperty.h>
#include <prjproject.h>

namespace projectinput {

syntax::SymbolLookup lookupThrough(PrjSymbolOperator *symbols)
{
    if (!symbols)
        return syntax::SymbolLookup();
    return [symbols](QString &name, QString *standsFor) {
        Symbol symbol;
        int unused = 0;
        const int answer = symbols->specStrIsSymNameOrAddr(name, unused, symbol);
        if (answer == syntax::symbolFound)
            *standsFor = symbol.text;
        return answer;
    };
}

namespace {

// Reads one page; false when its record cannot be read.
bool readPage(const QString &projectPath, const QString &name, codegen::SourcePage *page)
{
    PrjObjectProperty property;
    property.getFromPrj(projectPath, PrjInitDataPages, name);
    page->propertiesUnreadable = !prjLastError().isEmpty();
    page->passwordEnabled = property.pwdEnable();
    page->password = property.pwd();
    QByteArray record;
    QByteArray header;
    QByteArray text;
    // A damaged record is as unreadable as a missing one.
    if (!getPrjObjectChildContent(projectPath, PrjInitDataPages, name, record) ||
        datapagerecord::decode(record, &header, &text) == datapagerecord::DecodeResult::Truncated) {
        page->textUnreadable = true;
        return false;
    }
    page->text = QString::fromLocal8Bit(text.constData(), text.size());
    return true;
}

} // namespace

bool read(const QString &projectPath, codegen::CompileInput *input)
{
    QString plcType;
    QString plcVersion;
    getPrjPlcTypeVersion(projectPath, plcType, plcVersion);
    input->vAreaSize = int(getPlcAddrRange(plcType, plcVersion, QStringLiteral("V")));

    // An empty page list is otherwise indistinguishable from a project
    // without pages, which would compile to an empty block.
    const QStringList names = getPrjObjectChildren(projectPath, PrjInitDataPages);
    if (names.isEmpty() && !prjLastError().isEmpty())
        return false;
    input->pages.resize(names.size());
    // Names first: the compile refuses a name too long for the block before
    // it looks at any page.
    for (int i = 0; i < names.size(); ++i)
        input->pages[i].name = names.at(i);
    for (int i = 0; i < names.size(); ++i) {
        if (!readPage(projectPath, names.at(i), &input->pages[i]))
            break;
    }
    input->stamp = getInitDataBlkDateTimeStamp(projectPath);
    input->stampUnreadable = !prjLastError().isEmpty();
    return true;
}

} // namespace projectinput
