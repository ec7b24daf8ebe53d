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

// Page text is stored in the local 8-bit encoding. Qt 6 takes that to be
// UTF-8 on every Unix system, and its general local decoder goes through a
// copy that the UTF-8 decoder spares; Qt 5 asks the codec a host has set.
QString localText(const QByteArray &bytes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0) && defined(Q_OS_UNIX)
    return QString::fromUtf8(bytes.constData(), bytes.size());
#else
    return QString::fromLocal8Bit(bytes.constData(), bytes.size());
#endif
}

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
    page->text = localText(text);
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
