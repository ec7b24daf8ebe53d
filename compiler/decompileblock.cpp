// The decompile frame: render the block in memory, then replace the pages.
#include "compiler/decompileproject.h"
#include "compiler/initdatblkcompiler.h"
#include "decompile/blockrender.h"
#include "decompile/pagereplacement.h"

namespace initdat {

bool decompileProject(const QString &projectPath, const QByteArray &block, QString *refusal)
{
    if (refusal)
        refusal->clear();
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
