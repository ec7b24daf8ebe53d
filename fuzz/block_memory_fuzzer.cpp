// The block reader and the value formatter on arbitrary bytes, in memory:
// every descriptor of a block that reads is rendered into page texts, and the
// reader, the descriptor walk and the formatter must agree on the block.
#include "support/blockchecks.h"
#include "support/fuzzsupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    const QByteArray block =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    if (block.isEmpty()) {
        FUZZ_CHECK(blockreader::firstFault(block).isEmpty());
        return 0;
    }
    fuzzchecks::checkBlockRendering(block);
    return 0;
}
