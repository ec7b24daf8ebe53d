// The data page record reader on arbitrary bytes, in memory: it must agree
// with Qt's own QDataStream reading of two byte arrays, never read or
// allocate beyond the record, and what it reads must be written back alike.
#include "block/datapagerecord.h"
#include "support/fuzzsupport.h"

#include <QDataStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    const QByteArray record(reinterpret_cast<const char *>(data), int(size));

    QByteArray header("unchanged");
    QByteArray text("unchanged");
    const auto result = datapagerecord::decode(record, &header, &text);

    switch (result) {
    case datapagerecord::DecodeResult::Empty:
        FUZZ_CHECK(record.isEmpty() && header.isEmpty() && text.isEmpty());
        return 0;
    case datapagerecord::DecodeResult::Truncated:
        // Nothing is handed out of a record that cannot be read.
        FUZZ_CHECK(header == "unchanged" && text == "unchanged");
        return 0;
    case datapagerecord::DecodeResult::Ok:
        break;
    }
    // The record is the QDataStream form of two QByteArrays. (Only for sound
    // records: on a huge count QDataStream allocates a megabyte per array
    // before it finds the end, which would slow the target down tenfold.)
    QDataStream in(record);
    QByteArray streamHeader;
    QByteArray streamText;
    in >> streamHeader >> streamText;
    FUZZ_CHECK(in.status() == QDataStream::Ok);
    FUZZ_CHECK(header.size() + text.size() <= record.size());
    FUZZ_CHECK(header == streamHeader);
    FUZZ_CHECK(text == streamText);

    // Written back, the text reads as the same bytes behind the one header byte.
    const QByteArray again = datapagerecord::encodeBytes(text);
    FUZZ_CHECK(again.size() == 9 + text.size());
    QByteArray header2;
    QByteArray text2;
    FUZZ_CHECK(datapagerecord::decode(again, &header2, &text2) == datapagerecord::DecodeResult::Ok);
    FUZZ_CHECK(header2 == QByteArray(1, '\0') && text2 == text);

    // As a page text: what the local encoding makes of it is stored and read
    // back unchanged.
    const QString page = QString::fromLocal8Bit(text.constData(), text.size());
    FUZZ_CHECK(datapagerecord::decode(datapagerecord::encode(page), &header2, &text2) ==
               datapagerecord::DecodeResult::Ok);
    FUZZ_CHECK(QString::fromLocal8Bit(text2.constData(), text2.size()) == page);
    return 0;
}
