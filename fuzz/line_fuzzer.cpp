// The line checker on arbitrary page lines, with a fixed symbol table. A line
// that passes must encode into values of its address's width.
#include "block/blockformat.h"
#include "compiler/initdatblkcompiler.h"
#include "fuzzsupport.h"
#include "syntax/linetokenizer.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    InitDatBlkCompilerTestAccess::run(
        QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
