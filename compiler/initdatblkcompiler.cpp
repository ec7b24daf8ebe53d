#include "compiler/initdatblkcompiler.h"

#include "block/datapagerecord.h"
#include "compiler/projectinput.h"
#include "syntax/addresssyntax.h"
#include "syntax/errorcodes.h"
#include "syntax/parsedline.h"
#include "syntax/valueencoding.h"

#include <prjproject.h>

InitDatBlkCompiler::InitDatBlkCompiler() : QObject(nullptr) {}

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

bool InitDatBlkCompiler::decompilePrjInitDatBlock(const QString &projectPath,
                                                  const QByteArray &block)
{
    InitDatBlkCompiler compiler;
    return compiler.decompileBlock(projectPath, block);
}

bool InitDatBlkCompiler::getDatBlock(const QString &projectPath, const QString &pageName,
                                     QString &text)
{
    QByteArray content;
    // A missing page returns false with `text` unchanged.
    if (!getPrjObjectChildContent(projectPath, PrjInitDataPages, pageName, content))
        return false;
    QByteArray header;
    QByteArray textBytes;
    // A damaged record is an unreadable page, not an empty one.
    if (datapagerecord::decode(content, &header, &textBytes) ==
        datapagerecord::DecodeResult::Truncated)
        return false;
    // An empty record decodes as Empty with no text bytes, so the page reads as an empty string
    // and the call returns true.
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
    return errorMessage(code);
}

int InitDatBlkCompiler::checkLine(const QString &line, QStringList &tokens)
{
    syntax::ParsedLine parsed;
    // With a null symbol operator the lookup is empty. vAreaSize is whatever this workspace last
    // read.
    syntax::parseLine(line, projectinput::lookupThrough(symbolOperator), vAreaSize, &parsed);
    // A line without text returns InitDatOk and leaves `tokens` as the caller passed them.
    if (!parsed.hasText)
        return InitDatOk;
    // The tokens as split, with those that passed in the form they keep.
    tokens.clear();
    tokens.reserve(parsed.tokens.size());
    for (int i = 0; i < parsed.tokens.size(); ++i)
        tokens.append(parsed.tokenText(i));
    if (parsed.addressPassed() && !tokens.isEmpty())
        tokens[0] = parsed.address;
    // Value k replaces token k + 1, since token 0 is the address.
    for (int k = 0; k < parsed.values.size(); ++k)
        tokens[k + 1] = parsed.values.at(k).text;
    return parsed.code;
}

QByteArray InitDatBlkCompiler::converData(QString value, int widthCode, char &typeTag,
                                          unsigned char &stringLength)
{
    return valueencoding::encode(value, widthCode, typeTag, stringLength);
}

int InitDatBlkCompiler::getAddrFlag(const QString &addr)
{
    return addressWidth(addr);
}
