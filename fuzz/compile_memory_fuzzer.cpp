// The compile of page texts in memory, with no project store: line checks,
// placement with range and overlap checks and the block writer. The input is
// page text; a form feed starts the next page (at most 8). A compile that
// succeeds must give a block that reads soundly and renders back into the
// same number of values; one that fails must say why, line by line.
#include "block/blockreader.h"
#include "codegen/pagecompiler.h"
#include "decompile/blockrender.h"
#include "support/fuzzsupport.h"
#include "syntax/parsedline.h"

#include <QHash>

#include <cstddef>
#include <cstdint>

namespace {

// A small V memory, so that addresses beyond it and overlaps are common.
constexpr int vAreaSize = 1024;

int lookUp(QString &name, QString *standsFor)
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("Speed"), QStringLiteral("VW4")},
        {QStringLiteral("Limit"), QStringLiteral("100")},
        {QStringLiteral("Name"), QStringLiteral("'AB'")},
        {QStringLiteral("Text"), QStringLiteral("\"a$Nb\"")},
        {QStringLiteral("Home"), QStringLiteral("VB1")},
    };
    const auto it = symbols.constFind(name);
    if (it == symbols.constEnd())
        return syntax::symbolNotFound;
    *standsFor = it.value();
    return syntax::symbolFound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    codegen::CompileInput input;
    input.vAreaSize = vAreaSize;
    input.lookup = lookUp;
    input.stamp = QByteArray("\x01\x02\x03\x04", 4);
    const QStringList pageTexts = text.split(QLatin1Char('\f'));
    for (int p = 0; p < pageTexts.size() && p < 8; ++p) {
        codegen::SourcePage page;
        page.name = QStringLiteral("DATA%1").arg(p + 1);
        page.text = pageTexts.at(p);
        page.passwordEnabled = p % 2 == 1;
        page.password = QStringLiteral("pw");
        input.pages.append(page);
    }

    const codegen::CompileOutput out = codegen::compilePages(input);
    FUZZ_CHECK(out.outcome == codegen::CompileOutput::Compiled ||
               out.outcome == codegen::CompileOutput::LineErrors);
    if (!out.success()) {
        FUZZ_CHECK(out.block.isEmpty());
        FUZZ_CHECK(out.errorCount > 0 && !out.diagnostics.isEmpty());
        for (const codegen::Diagnostic &d : out.diagnostics) {
            FUZZ_CHECK(d.code >= -7 && d.code <= -1);
            FUZZ_CHECK(d.pageIndex >= 0 && d.pageIndex < input.pages.size());
            FUZZ_CHECK(d.line >= 1 && d.column >= 1);
            FUZZ_CHECK(!d.message.isEmpty());
        }
        return 0;
    }
    FUZZ_CHECK(out.errorCount == 0 && out.diagnostics.isEmpty());
    FUZZ_CHECK(out.image.size() <= vAreaSize && out.usedMap.size() == out.image.size());
    for (const codegen::PlacedValue &v : out.values) {
        FUZZ_CHECK(v.address >= 0 && v.length >= 0 && v.length <= out.image.size() - v.address);
        for (int k = 0; k < v.length; ++k)
            FUZZ_CHECK(out.usedMap.at(v.address + k) == 1);
    }

    // The block reads back as what was compiled, and renders every value.
    blockreader::BlockContents contents;
    FUZZ_CHECK(blockreader::readBlock(out.block, &contents));
    FUZZ_CHECK(contents.image == out.image);
    FUZZ_CHECK(contents.section == out.pageSection);
    FUZZ_CHECK(int(contents.valueCount) == out.values.size());
    FUZZ_CHECK(contents.pages.size() == input.pages.size());
    const decompile::RenderOutput rendered = decompile::renderBlock(out.block);
    FUZZ_CHECK(rendered.success);
    FUZZ_CHECK(rendered.values.size() == out.values.size());
    FUZZ_CHECK(rendered.fallbackText.isEmpty());
    return 0;
}
