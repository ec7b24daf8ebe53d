// Files and standard input read whole, in bounded steps: every input of a
// workflow has a documented largest size, so that an endless or huge source
// (/dev/zero, a pipe, a wrong file) is refused instead of filling memory.
#pragma once

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "common/initdatexport.h"

#include <QByteArray>
#include <QString>

namespace initdat {

// Most bytes read from one page file or symbol file: 16 MiB, sixteen times the
// page text of a full project.
constexpr qint64 maxTextInputSize = qint64(16) << 20;
// Most bytes of a block file: its header, the largest V image and the largest
// page section, compressed as badly as zlib ever does (zlib's compressBound).
constexpr qint64 maxBlockInputSize = qint64(blockformat::headerSize) + blockformat::maxVImageSize +
                                     blockformat::sectionPrefixSize + blockreader::maxSectionSize +
                                     (blockreader::maxSectionSize >> 12) +
                                     (blockreader::maxSectionSize >> 14) + 13;

// The whole content of `path`, or of standard input when `path` is empty or
// "-", read in bounded steps: more than `maxSize` bytes is refused having
// read no more than `maxSize` + 1. False with a one-line reason in `error`
// when it cannot be read or is too large.
[[nodiscard]] INITDATBLK_EXPORT bool readInput(const QString &path, QByteArray *bytes,
                                               QString *error, qint64 maxSize = maxTextInputSize);
// The same for a block file, bounded by maxBlockInputSize.
[[nodiscard]] INITDATBLK_EXPORT bool readBlockInput(const QString &path, QByteArray *bytes,
                                                    QString *error);
// Decodes UTF-8 exactly: a byte order mark stays part of the text, so that
// encoding the result as UTF-8 gives back the same bytes. False for bytes
// that are not valid UTF-8.
[[nodiscard]] INITDATBLK_EXPORT bool decodeUtf8(const QByteArray &bytes, QString *text);

} // namespace initdat
