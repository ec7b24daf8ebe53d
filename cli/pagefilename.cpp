/*
 * Turns a page name into "pages/STEM-HASH.txt": the stem keeps ASCII letters, digits, '-' and '_',
 * turns each run of other characters into one '_', stops at 32 characters and falls back to
 * "page"; the hash, the first 8 bytes of the name's SHA-256 in hex, keeps names with the same stem
 * apart. "Motor 1/Setup" gives the stem "Motor_1_Setup".
 */
#include "cli/pagefilename.h"

#include <QCryptographicHash>

namespace cli {
namespace {

constexpr int maxStemLength = 32;
constexpr int hashBytes = 8;

bool keepsInStem(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '_';
}

} // namespace

QString pageFileName(const QString &pageName)
{
    QString stem;
    for (const QChar c : pageName) {
        if (stem.size() == maxStemLength)
            break;
        if (keepsInStem(c))
            stem += c;
        else if (!stem.endsWith(QLatin1Char('_')))
            stem += QLatin1Char('_'); // a run of other characters gives one '_'
    }
    if (stem.isEmpty())
        stem = QStringLiteral("page");
    const QByteArray hash =
        QCryptographicHash::hash(pageName.toUtf8(), QCryptographicHash::Sha256).left(hashBytes);
    return QStringLiteral("pages/%1-%2.txt").arg(stem, QString::fromLatin1(hash.toHex()));
}

} // namespace cli
