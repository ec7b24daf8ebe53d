#include "compiler/projectinput.h"

#include "block/datapagerecord.h"

#include <plctypes.h>
#include <prjobjectchildren.h>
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

// Takes one page as the store gave it, and lets its record go, so that the
// records and the page texts made of them are not all held at once; false
// when its record is damaged, which makes it as unreadable as a missing one.
bool takePage(PrjObjectChild &child, codegen::SourcePage *page)
{
    PrjObjectProperty property = child.property; // its getters are not const
    page->passwordEnabled = property.pwdEnable();
    page->password = property.pwd();
    QByteArray header;
    QByteArray text;
    if (datapagerecord::decode(child.content, &header, &text) ==
        datapagerecord::DecodeResult::Truncated) {
        page->textUnreadable = true;
        return false;
    }
    child.content = QByteArray();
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

    // Every page with its record and properties in one query. A failed read
    // is told apart from a project without pages, which would compile to an
    // empty block.
    QVector<PrjObjectChild> children;
    if (!getPrjObjectChildrenContent(projectPath, PrjInitDataPages, children))
        return false;
    input->pages.resize(children.size());
    // Names first: the compile refuses a name too long for the block before
    // it looks at any page.
    for (int i = 0; i < children.size(); ++i)
        input->pages[i].name = children.at(i).name;
    for (int i = 0; i < children.size(); ++i) {
        if (!takePage(children[i], &input->pages[i]))
            break;
    }
    input->stamp = getInitDataBlkDateTimeStamp(projectPath);
    input->stampUnreadable = !prjLastError().isEmpty();
    return true;
}

} // namespace projectinput
