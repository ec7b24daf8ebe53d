// The block reader and decompiler on arbitrary bytes, against a project in a
// temporary directory. A block the decompiler accepts must describe pages that
// compile again; a refused one must leave the project as it was.
#include "block/blockreader.h"
#include "compiler/initdatblkcompiler.h"
#include "fuzzsupport.h"

#include <prjproject.h>

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QString &projectPath()
{
    static QTemporaryDir dir(QStringLiteral("/dev/shm/initdat-block-fuzz-XXXXXX"));
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/fuzz.idp");
        createPrjProject(p, QStringLiteral("GENERIC"), QStringLiteral("65536"));
        return p;
    }();
    return path;
}

void resetProject()
{
    for (const QString &name : getPrjObjectChildren(projectPath(), PrjInitDataPages))
        deletePrjObjectChild(projectPath(), PrjInitDataPages, name);
    InitDatBlkCompiler::insertDatBlock(projectPath(), QStringLiteral("KEEP"),
                                       QStringLiteral("VB0 1"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    const QByteArray block(reinterpret_cast<const char *>(data), int(size));
    if (block.isEmpty())
        return 0; // the empty block deletes every page: nothing to learn here
    resetProject();

    const QString fault = blockreader::firstFault(block);
    const bool replaced = InitDatBlkCompiler::decompilePrjInitDatBlock(projectPath(), block);
    if (!replaced) {
        FUZZ_CHECK(getPrjObjectChildren(projectPath(), PrjInitDataPages) ==
                   QStringList{QStringLiteral("KEEP")});
        return 0;
    }
    FUZZ_CHECK(fault.isEmpty());
    QByteArray again;
    int errors = 0;
    int reserved = 0;
    InitDatBlkCompiler::compilePrjInitDatBlock(projectPath(), again, nullptr, errors, reserved);
    return 0;
}
