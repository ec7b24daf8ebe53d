/*
 * Turns a diagnostic into the values a report prints: pageLine scans the text for its line,
 * byteColumn recounts its column in UTF-8 bytes, errorNumber and ruleId name its rule,
 * lineFingerprint hashes it and relativeUri names its file. The functions share no state.
 */
#include "workflows/report/reportlines.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace initdat {

QString pageLine(const QString &text, int line)
{
    if (line < 1)
        return QString();
    int start = 0;
    for (int i = 1; i < line; ++i) {
        const int feed = text.indexOf(QLatin1Char('\n'), start);
        if (feed < 0)
            return QString();
        start = feed + 1;
    }
    const int end = text.indexOf(QLatin1Char('\n'), start);
    // Without a further feed the line runs to the text's end.
    return text.mid(start, end < 0 ? -1 : end - start);
}

int byteColumn(const QString &lineText, int column)
{
    if (column < 1)
        return column;
    const int units = column - 1;
    // Column 2 of "äb": one unit, "ä" is two bytes, giving 3.
    if (units <= lineText.size())
        return int(lineText.left(units).toUtf8().size()) + 1;
    // Column 5 of "ä": two bytes plus three units past the end plus one gives 6.
    return int(lineText.toUtf8().size()) + (units - lineText.size()) + 1;
}

int errorNumber(const QString &message)
{
    const QString head = message.section(QLatin1Char(':'), 0, 0);
    bool ok = false;
    // "ERROR 2772: x" leaves head "ERROR 2772", whose last word is 2772.
    const int number = head.section(QLatin1Char(' '), -1).toInt(&ok);
    return ok ? number : 0;
}

QString ruleId(int errorNumber)
{
    return QStringLiteral("ERROR%1").arg(errorNumber);
}

QString lineFingerprint(const QString &rule, const QString &file, const QString &lineText,
                        int occurrence)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // NUL separates the parts: none of them can contain one in a way that
    // makes two different diagnostics hash alike.
    const char separator = '\0';
    hash.addData(rule.toUtf8());
    hash.addData(&separator, 1);
    hash.addData(file.toUtf8());
    hash.addData(&separator, 1);
    hash.addData(lineText.trimmed().toUtf8());
    hash.addData(&separator, 1);
    hash.addData(QByteArray::number(occurrence));
    // Keeps 32 hex digits, 128 bits of the digest.
    return QString::fromLatin1(hash.result().toHex().left(32));
}

QString relativeUri(const QString &path)
{
    QString relative = path;
    if (QFileInfo(path).isAbsolute())
        relative = QDir::current().relativeFilePath(path);
    relative = QDir::fromNativeSeparators(relative);
    return QString::fromLatin1(relative.toUtf8().toPercentEncoding("/"));
}

} // namespace initdat
