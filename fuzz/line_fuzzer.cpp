// The line checker on arbitrary page lines, with a fixed symbol table. The
// line is checked twice, as the two compile paths check it: by the
// compiler's checkLine, which keeps every value's text for the general
// encoding (converData), and by the quick reading of the in-memory page
// compiler, which reads integers, reals and strings once from the token and
// keeps only their bytes. Both must agree on the outcome, and every value
// that passed must give the same bytes, type tag and string length either
// way; those bytes must fit the width of the line's address.
#include "block/blockformat.h"
#include "compiler/initdatblkcompiler.h"
#include "support/fuzzsupport.h"
#include "syntax/linetokenizer.h"
#include "syntax/parsedline.h"

#include <prjsymboloperator.h>

#include <QHash>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

const QHash<QString, QString> &symbolTable()
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("Speed"), QStringLiteral("VW4")},
        {QStringLiteral("Limit"), QStringLiteral("100")},
        {QStringLiteral("Real"), QStringLiteral("1.5e3")},
        {QStringLiteral("Name"), QStringLiteral("'AB'")},
        {QStringLiteral("Text"), QStringLiteral("\"a$Nb\"")},
        {QStringLiteral("Home"), QStringLiteral("VB1")},
    };
    return symbols;
}

int lookUp(QString &name, QString *standsFor)
{
    const auto it = symbolTable().constFind(name);
    if (it == symbolTable().constEnd())
        return syntax::symbolNotFound;
    *standsFor = it.value();
    return syntax::symbolFound;
}

} // namespace

struct InitDatBlkCompilerTestAccess {
    static void run(const QString &line)
    {
        static PrjSymbolOperator symbols(symbolTable());
        InitDatBlkCompiler compiler;
        compiler.symbolOperator = &symbols;
        compiler.vAreaSize = 65536;

        const int comment = findCommentPosition(line);
        FUZZ_CHECK(comment >= -1 && comment < line.size());
        for (const QString &token : splitStr(line))
            FUZZ_CHECK(!token.isEmpty());

        // The general path: the checked tokens, values in the text they keep.
        QStringList tokens;
        const int code = compiler.checkLine(line, tokens);
        FUZZ_CHECK(code >= -6 && code <= 0);

        // The quick path, on the same line and symbols.
        static syntax::ParsedLine quick;
        quick.keepValueTexts = false;
        syntax::parseLine(line, lookUp, 65536, &quick);
        FUZZ_CHECK(quick.code == code);
        if (!quick.hasText) {
            FUZZ_CHECK(code == 0 && tokens.isEmpty());
            compiler.symbolOperator = nullptr;
            return;
        }
        FUZZ_CHECK(quick.tokens.size() == tokens.size());
        // Values are read in order up to the first that fails.
        const int passed = code == 0               ? int(tokens.size()) - 1
                           : quick.failedToken > 0 ? quick.failedToken - 1
                                                   : 0;
        FUZZ_CHECK(quick.values.size() == std::max(passed, 0));
        if (quick.addressPassed() && !tokens.isEmpty())
            FUZZ_CHECK(compiler.getAddrFlag(tokens.first()) == quick.widthCode);

        for (int k = 0; k < quick.values.size(); ++k) {
            char tag = 0;
            unsigned char stringLength = 0;
            const QByteArray general =
                compiler.converData(tokens.at(k + 1), quick.widthCode, tag, stringLength);
            const syntax::ParsedValue &value = quick.values.at(k);
            FUZZ_CHECK(general == value.bytes && uchar(tag) == value.tag &&
                       stringLength == value.stringLength);
            FUZZ_CHECK(blockformat::isValidTag(uchar(tag)));
            FUZZ_CHECK(general.size() == blockformat::tagWidth(uchar(tag), stringLength) ||
                       (uchar(tag) == blockformat::TagByteChars && general.size() > 255));
        }
        compiler.symbolOperator = nullptr;
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    InitDatBlkCompilerTestAccess::run(line);
    return 0;
}
