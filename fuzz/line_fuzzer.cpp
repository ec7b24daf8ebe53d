// The line checker on arbitrary page lines, with a fixed symbol table. A line
// that passes must encode into values of its address's width, and the quick
// readings of its values must give what the general ones give.
#include "block/blockformat.h"
#include "compiler/initdatblkcompiler.h"
#include "support/fuzzsupport.h"
#include "syntax/linetokenizer.h"
#include "syntax/parsedline.h"
#include "syntax/valueencoding.h"

#include <prjsymboloperator.h>

#include <cstddef>
#include <cstdint>

struct InitDatBlkCompilerTestAccess {
    static void run(const QString &line)
    {
        static PrjSymbolOperator symbols(QHash<QString, QString>{
            {QStringLiteral("Speed"), QStringLiteral("VW4")},
            {QStringLiteral("Limit"), QStringLiteral("100")},
            {QStringLiteral("Name"), QStringLiteral("'AB'")},
            {QStringLiteral("Text"), QStringLiteral("\"a$Nb\"")},
            {QStringLiteral("Home"), QStringLiteral("VB1")},
        });
        InitDatBlkCompiler compiler;
        compiler.symbolOperator = &symbols;
        compiler.vAreaSize = 65536;

        const int comment = findCommentPosition(line);
        FUZZ_CHECK(comment >= -1 && comment < line.size());
        for (const QString &token : splitStr(line))
            FUZZ_CHECK(!token.isEmpty());

        QStringList tokens;
        const int code = compiler.checkLine(line, tokens);
        FUZZ_CHECK(code >= -6 && code <= 0);
        if (code == 0 && !tokens.isEmpty()) {
            const int width = compiler.getAddrFlag(tokens.first());
            for (int i = 1; i < tokens.size(); ++i) {
                char tag = 0;
                unsigned char stringLength = 0;
                const QByteArray bytes =
                    compiler.converData(tokens.at(i), width, tag, stringLength);
                FUZZ_CHECK(blockformat::isValidTag(uchar(tag)));
                FUZZ_CHECK(bytes.size() == blockformat::tagWidth(uchar(tag), stringLength) ||
                           (uchar(tag) == blockformat::TagByteChars && bytes.size() > 255));
            }
        }
        compiler.symbolOperator = nullptr;
    }
};

namespace {

int lookUp(QString &name, QString *standsFor)
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("Speed"), QStringLiteral("VW4")},
        {QStringLiteral("Limit"), QStringLiteral("100")},
        {QStringLiteral("Real"), QStringLiteral("1.5e3")},
        {QStringLiteral("Name"), QStringLiteral("'AB'")},
        {QStringLiteral("Text"), QStringLiteral("\"a$Nb\"")},
    };
    const auto it = symbols.constFind(name);
    if (it == symbols.constEnd())
        return syntax::symbolNotFound;
    *standsFor = it.value();
    return syntax::symbolFound;
}

// The quick readings of the line checker (integers, reals and strings read
// once from the token, value texts left out) must agree with the general
// check and encoding of every value's text.
void checkQuickReadings(const QString &line)
{
    static syntax::ParsedLine full;
    static syntax::ParsedLine quick;
    full.keepValueTexts = true;
    quick.keepValueTexts = false;
    syntax::parseLine(line, lookUp, 65536, &full);
    syntax::parseLine(line, lookUp, 65536, &quick);
    FUZZ_CHECK(full.code == quick.code && full.failedToken == quick.failedToken);
    FUZZ_CHECK(full.text == quick.text && full.tokens.size() == quick.tokens.size());
    FUZZ_CHECK(full.values.size() == quick.values.size());
    for (int k = 0; k < full.values.size(); ++k) {
        const syntax::ParsedValue &a = full.values.at(k);
        const syntax::ParsedValue &b = quick.values.at(k);
        FUZZ_CHECK(a.bytes == b.bytes && a.tag == b.tag && a.stringLength == b.stringLength);
        char tag = 0;
        unsigned char stringLength = 0;
        const QByteArray general = valueencoding::encode(a.text, full.widthCode, tag, stringLength);
        FUZZ_CHECK(general == a.bytes && uchar(tag) == a.tag && stringLength == a.stringLength);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    InitDatBlkCompilerTestAccess::run(line);
    checkQuickReadings(line);
    return 0;
}
