/*
 * Derives a page's export file name from the page name alone and recognizes names of that shape.
 * pageFileName builds a stem from at most 32 letters, digits, '-' and '_'. It appends the first 8
 * bytes of the SHA-256 of the UTF-8 name as 16 lower-case hex digits. isPageFileName checks that
 * layout without recomputing the hash.
 */
#include "workflows/exchange/pagefilename.h"

#include <QCryptographicHash>

namespace initdat {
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
        // The limit is checked before appending, so the stem never exceeds 32 characters; e.g.
        // "Recipe #1" gives "Recipe_1" because the space and '#' merge into one '_'.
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

bool isPageFileName(const QString &fileName)
{
    const QString suffix = QStringLiteral(".txt");
    const int hashLength = 2 * hashBytes;
    if (!fileName.endsWith(suffix))
        return false;
    const QString base = fileName.left(fileName.size() - suffix.size());
    // Position the '-' must hold; e.g. in "Recipe_1-0123456789abcdef.txt" the base has 25
    // characters, so dash = 25 - 16 - 1 = 8. This requires a stem of 1 to 32 characters.
    const int dash = base.size() - hashLength - 1;
    if (dash < 1 || dash > maxStemLength || base.at(dash) != QLatin1Char('-'))
        return false;
    for (int i = 0; i < base.size(); ++i) {
        const QChar c = base.at(i);
        const ushort u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f');
        // Characters after the dash must be lower-case hex and those before it stem characters;
        // the dash itself was checked above.
        if (i > dash ? !hex : (i < dash && !keepsInStem(c)))
            return false;
    }
    return true;
}

} // namespace initdat
