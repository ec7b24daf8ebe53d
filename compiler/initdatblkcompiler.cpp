#include "compiler/initdatblkcompiler.h"

#include "compiler/datapagerecord.h"
#include "compiler/errorcodes.h"

#include <prjproject.h>

InitDatBlkCompiler::InitDatBlkCompiler()
    : QObject(nullptr)
{
}

InitDatBlkCompiler::~InitDatBlkCompiler()
{
    if (symbolOperator)
        PrjSymbolOperator::releaseInstance(QStringLiteral("InitDatBlkCompiler"), symbolOperator);
}

bool InitDatBlkCompiler::compilePrjInitDatBlock(const QString &projectPath, QByteArray &block,
                                                ErrorShowListWidget *errorList, int &errorCount,
                                                int &reserved)
{
    InitDatBlkCompiler compiler;
    return compiler.compileBlock(projectPath, block, errorList, errorCount, reserved);
}

bool InitDatBlkCompiler::decompilePrjInitDatBlock(const QString &projectPath, const QByteArray &block)
{
    InitDatBlkCompiler compiler;
    return compiler.decompileBlock(projectPath, block);
}

bool InitDatBlkCompiler::getDatBlock(const QString &projectPath, const QString &pageName, QString &text)
{
    QByteArray content;
    if (!getPrjObjectChildContent(projectPath, PrjInitDataPages, pageName, content))
        return false;
    QByteArray header;
    QByteArray textBytes;
    // A damaged record is an unreadable page, not an empty one.
    if (datapagerecord::decode(content, &header, &textBytes) == datapagerecord::DecodeResult::Truncated)
        return false;
    text = QString::fromLocal8Bit(textBytes.constData(), textBytes.size());
    return true;
}

bool InitDatBlkCompiler::insertDatBlock(const QString &projectPath, const QString &pageName,
                                        const QString &text)
{
    if (!insertPrjObjectChild(projectPath, PrjInitDataPages, pageName))
        return false;
    return savePrjObjectChildContent(projectPath, PrjInitDataPages, pageName,
                                     datapagerecord::encode(text));
}

QString InitDatBlkCompiler::getErrStr(int code)
{
    switch (code) {
    case InitDatErrOverlap:
        return QObject::tr("ERROR 2770:The address specified has already been assigned a value.");
    case InitDatErrStringLength:
        return QObject::tr("ERROR 2774:Length of the string is more than 255.");
    case InitDatErrWrongSize:
        return QObject::tr("ERROR 2773:The value is the wrong size for the address specified.");
    case InitDatErrAddressRange:
        return QObject::tr("ERROR 2771:The address is not valid for the PLC type selected.");
    case InitDatErrUndefinedAddress:
    case InitDatErrUndefinedSymbol:
        return QObject::tr("ERROR 2779:Undefined global symbol.");
    case InitDatErrSyntax:
        return QObject::tr("ERROR 2772:Illegal syntax for the Data Page entry.");
    default:
        return QString();
    }
}
