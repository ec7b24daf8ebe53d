// Round trip: the input bytes steer the making of a project (pages with
// passwords, values of every width and literal form); it is compiled in
// memory, with no project store, the block rendered back into pages, and
// those pages compiled again. Both compiles must give the same block, byte
// for byte. The rendered pages are then a fixed point as well: rendering the
// second block is rendering the same bytes again, so it is not repeated.
#include "codegen/pagecompiler.h"
#include "decompile/blockrender.h"
#include "support/fuzzsupport.h"
#include "support/projectfrombytes.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int vAreaSize = 4096;

codegen::CompileInput inputOf(const decompile::RenderOutput &rendered, const QByteArray &stamp)
{
    codegen::CompileInput input;
    input.vAreaSize = vAreaSize;
    input.stamp = stamp;
    for (const decompile::RenderedPage &r : rendered.pages) {
        codegen::SourcePage page;
        page.name = r.name;
        page.text = r.text;
        page.passwordEnabled = r.passwordEnabled;
        page.password = r.password;
        input.pages.append(page);
    }
    return input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    projectfrombytes::ByteSource bytes(data, size);
    const QVector<projectfrombytes::Page> project = projectfrombytes::generate(bytes, vAreaSize);

    codegen::CompileInput input;
    input.vAreaSize = vAreaSize;
    input.stamp = QByteArray("\x11\x22\x33\x44", 4);
    for (const projectfrombytes::Page &p : project) {
        codegen::SourcePage page;
        page.name = p.name;
        page.text = p.lines.join(QLatin1Char('\n'));
        page.passwordEnabled = !p.password.isEmpty();
        page.password = p.password;
        input.pages.append(page);
    }
    const codegen::CompileOutput first = codegen::compilePages(input);
    FUZZ_CHECK(first.success());

    const decompile::RenderOutput rendered = decompile::renderBlock(first.block);
    FUZZ_CHECK(rendered.success);
    FUZZ_CHECK(rendered.pages.size() == project.size());
    FUZZ_CHECK(rendered.fallbackText.isEmpty());
    const codegen::CompileOutput second = codegen::compilePages(inputOf(rendered, input.stamp));
    FUZZ_CHECK(second.success());
    FUZZ_CHECK(second.image == first.image);
    FUZZ_CHECK(second.pageSection == first.pageSection);
    FUZZ_CHECK(second.block == first.block);
    return 0;
}
