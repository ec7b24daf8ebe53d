#include "workflows/io/boundedread.h"

#include <QFile>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#else
#include <QStringDecoder>
#endif

#include <algorithm>
#include <cstdio>

namespace initdat {

namespace {

// Reads at most `limit` bytes of an open file, in steps of 64 KiB, so that
// an endless source (/dev/zero, a pipe) costs no more than the limit.
bool readAtMost(QFile *file, qint64 limit, QByteArray *bytes)
{
    const qint64 step = qint64(64) << 10;
    QByteArray data;
    while (data.size() < limit) {
        const int before = data.size();
        const qint64 wanted = std::min(step, limit - before);
        data.resize(before + int(wanted));
        const qint64 got = file->read(data.data() + before, wanted);
        if (got < 0)
            return false;
        data.resize(before + int(got));
        if (got == 0)
            break;
    }
    *bytes = data;
    return true;
}

// The whole input, or false with `error` set; `*tooLarge` tells that it
// holds more than `maxSize` bytes.
bool readBounded(const QString &path, qint64 maxSize, QByteArray *bytes, QString *error,
                 bool *tooLarge)
{
    *tooLarge = false;
    QFile file;
    const bool fromStdin = path.isEmpty() || path == QLatin1String("-");
    if (fromStdin) {
        if (!file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            *error = QStringLiteral("cannot read standard input: %1").arg(file.errorString());
            return false;
        }
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            *error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
            return false;
        }
    }
    QByteArray data;
    // A regular file tells its size: one that is too large is not read.
    const bool knownTooLarge = !file.isSequential() && file.size() > maxSize;
    if (!knownTooLarge && !readAtMost(&file, maxSize + 1, &data)) {
        *error = QStringLiteral("%1: cannot read: %2")
                     .arg(fromStdin ? QStringLiteral("standard input") : path, file.errorString());
        return false;
    }
    if (knownTooLarge || data.size() > maxSize) {
        *tooLarge = true;
        return false;
    }
    *bytes = data;
    return true;
}

QString inputName(const QString &path)
{
    return path.isEmpty() || path == QLatin1String("-") ? QStringLiteral("standard input") : path;
}

} // namespace

bool readInput(const QString &path, QByteArray *bytes, QString *error, qint64 maxSize)
{
    bool tooLarge = false;
    if (readBounded(path, maxSize, bytes, error, &tooLarge))
        return true;
    if (tooLarge)
        *error = QStringLiteral("%1: more than %2 bytes, larger than initdat reads from one file")
                     .arg(inputName(path))
                     .arg(maxSize);
    return false;
}

bool readBlockInput(const QString &path, QByteArray *bytes, QString *error)
{
    bool tooLarge = false;
    if (readBounded(path, maxBlockInputSize, bytes, error, &tooLarge))
        return true;
    if (tooLarge)
        *error = QStringLiteral("%1: more than %2 bytes, larger than any block can be")
                     .arg(inputName(path))
                     .arg(maxBlockInputSize);
    return false;
}

bool decodeUtf8(const QByteArray &bytes, QString *text)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Looked up once: a lookup by name costs more than decoding a line.
    static QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString decoded = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return false;
#else
    // Stateless: a sequence cut off at the end counts as invalid. A leading
    // byte order mark stays in the text, as above; the callers drop it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
#endif
    *text = decoded;
    return true;
}

} // namespace initdat
