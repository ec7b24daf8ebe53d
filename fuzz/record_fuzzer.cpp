// The data page record reader on arbitrary bytes, both directly and through
// the project store as the page compiler and getDatBlock read it.
#include "block/datapagerecord.h"
#include "compiler/initdatblkcompiler.h"
#include "fuzzsupport.h"

#include <prjproject.h>

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QString &projectPath()
{
    // tmpfs keeps the store's syncs cheap.
    static QTemporaryDir dir(QStringLiteral("/dev/shm/initdat-record-fuzz-XXXXXX"));
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/fuzz.idp");
        createPrjProject(p, QStringLiteral("GENERIC"), QStringLiteral("65536"));
        insertPrjObjectChild(p, PrjInitDataPages, QStringLiteral("PAGE"));
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    const QByteArray record(reinterpret_cast<const char *>(data), int(size));

    QByteArray header;
    QByteArray text;
    const auto result = datapagerecord::decode(record, &header, &text);
    FUZZ_CHECK(header.size() + text.size() <= record.size());
    if (result == datapagerecord::DecodeResult::Ok)
        FUZZ_CHECK(datapagerecord::decode(datapagerecord::encodeBytes(text), &header, &text) ==
                   datapagerecord::DecodeResult::Ok);

    // Through the store, then a compile of the page as stored.
    if (!savePrjObjectChildContent(projectPath(), PrjInitDataPages, QStringLiteral("PAGE"), record))
        return 0;
    QString pageText = QStringLiteral("unchanged");
    const bool read =
        InitDatBlkCompiler::getDatBlock(projectPath(), QStringLiteral("PAGE"), pageText);
    FUZZ_CHECK(read == (result != datapagerecord::DecodeResult::Truncated));
    QByteArray block;
    int errors = 0;
    int reserved = 7;
    InitDatBlkCompiler::compilePrjInitDatBlock(projectPath(), block, nullptr, errors, reserved);
    FUZZ_CHECK(reserved == 0);
    return 0;
}
