// The decompile frame: render the block in memory, then replace the pages.
#include "compiler/decompileproject.h"
#include "compiler/initdatblkcompiler.h"
#include "decompile/blockrender.h"
#include "decompile/localrender.h"
#include "decompile/pagereplacement.h"

namespace initdat {

bool decompileProject(const QString &projectPath, const QByteArray &block, QString *refusal)
{
    if (refusal)
        refusal->clear();
    // Where the stored encoding is UTF-8 the pages are rendered straight
    // into their stored bytes.
    if (decompile::localRenderIsExact()) {
        const decompile::LocalRender rendered = decompile::renderBlockLocal8Bit(block);
        if (!rendered.output.success) {
            if (refusal)
                *refusal = rendered.output.fault.text();
            return false;
        }
        return replacePages(projectPath, rendered);
    }
    const decompile::RenderOutput rendered = decompile::renderBlock(block, false);
    if (!rendered.success) {
        if (refusal)
            *refusal = rendered.fault.text();
        return false;
    }
    return replacePages(projectPath, rendered);
}

} // namespace initdat

bool InitDatBlkCompiler::decompileBlock(const QString &path, const QByteArray &block)
{
    return initdat::decompileProject(path, block, nullptr);
}
