/*
 * Names the files of the exported form and converts a page password between its text and the 4
 * encoded bytes a compile places in the block.
 */
#include "workflows/exchange/exportedproject.h"

#include <prjconvert.h>

namespace initdat {

QString manifestFileName()
{
    return QStringLiteral("initdat-manifest.txt");
}

QString symbolsFileName()
{
    return QStringLiteral("symbols.csv");
}

QString gitAttributesFileName()
{
    return QStringLiteral(".gitattributes");
}

QString pagesDirectoryName()
{
    return QStringLiteral("pages");
}

QByteArray encodedPagePassword(const QString &password)
{
    // As the page compiler does it: padded with blanks or cut to 4
    // characters, upper-cased, in the local encoding.
    return encodePwdLen4(password.leftJustified(4, QLatin1Char(' '), true).toUpper().toLocal8Bit());
}

bool decodePagePassword(const QByteArray &encoded, QString *password)
{
    if (encoded.size() != 4)
        return false;
    const QString decoded = QString::fromLocal8Bit(decodePwdLen4(encoded));
    // Re-encoding the decoded text and comparing it refuses bytes that no text compiles to, e.g. a
    // decoded text with lower-case letters, which the encoding upper-cases.
    if (encodedPagePassword(decoded) != encoded)
        return false;
    *password = decoded;
    return true;
}

bool isPagePasswordText(const QString &password)
{
    // Only 0x20 to 0x7E pass, and an empty password passes.
    for (const QChar c : password) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace initdat
