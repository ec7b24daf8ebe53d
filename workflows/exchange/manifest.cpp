/*
 * Writes and reads the manifest of an exported project, one fact per line. writeManifest emits the
 * format line, the two PLC settings and then one page line per page, putting every text through
 * quoted(). parseManifest undoes this: it splits each line into words and quoted texts with
 * splitLine and readQuoted, then passes the line to parseSetting or parsePage depending on its
 * first word. Parsing stops at the first fault and reports its 1-based line. It succeeds only when
 * each setting appears exactly once and the type and version give a non-zero V address range.
 */
#include "workflows/exchange/manifest.h"

#include "common/hexdigits.h"

#include <plctypes.h>

#include <QStringList>

namespace initdat {
namespace {

const char formatLine[] = "initdat-export 1";

// Escapes backslash and quote with a backslash and writes control characters as escapes that
// readQuoted turns back into the same text; e.g. a tab becomes \t and character 0x01 becomes \x01,
// zero-padded lower-case hex. Everything else, non-ASCII included, is copied as it is.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QStringLiteral("\\") + c;
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Spaces and tabs separate the words of a line.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

struct Token {
    QString text;
    bool quoted = false;
};

// Stores the digit's value in *value, which is negative when c is no digit, and reports whether c
// was one.
bool hexValue(QChar c, int *value)
{
    *value = common::hexDigitValue(c.unicode());
    return *value >= 0;
}

// One quoted text starting at `i` (on the opening quote); `i` ends behind
// the closing quote.
bool readQuoted(const QString &line, int *i, QString *text, QString *error)
{
    ++*i;
    while (*i < line.size()) {
        const QChar c = line.at(*i);
        ++*i;
        if (c == QLatin1Char('"'))
            return true;
        if (c != QLatin1Char('\\')) {
            *text += c;
            continue;
        }
        // At the end of the line e is a null QChar, which matches no escape and so ends in the
        // unknown-escape fault.
        const QChar e = *i < line.size() ? line.at(*i) : QChar();
        ++*i;
        // These take the two digits of a \xHH escape; e.g. \x7f gives 7*16+15 = 127.
        int high = 0;
        int low = 0;
        if (e == QLatin1Char('\\') || e == QLatin1Char('"'))
            *text += e;
        else if (e == QLatin1Char('n'))
            *text += QLatin1Char('\n');
        else if (e == QLatin1Char('r'))
            *text += QLatin1Char('\r');
        else if (e == QLatin1Char('t'))
            *text += QLatin1Char('\t');
        else if (e == QLatin1Char('x') && *i + 1 < line.size() && hexValue(line.at(*i), &high) &&
                 hexValue(line.at(*i + 1), &low)) {
            *text += QChar(ushort(high * 16 + low));
            *i += 2;
        } else {
            *error = QStringLiteral("unknown escape in a quoted text");
            return false;
        }
    }
    *error = QStringLiteral("a quoted text is not closed");
    return false;
}

// Words and quoted texts separated by blanks.
bool splitLine(const QString &line, QList<Token> *tokens, QString *error)
{
    int i = 0;
    while (i < line.size()) {
        if (isBlank(line.at(i))) {
            ++i;
            continue;
        }
        Token token;
        if (line.at(i) == QLatin1Char('"')) {
            token.quoted = true;
            if (!readQuoted(line, &i, &token.text, error))
                return false;
            // A quoted text run straight into a word, as in "a"b, is refused so that each token
            // begins and ends at a blank or at the line's end.
            if (i < line.size() && !isBlank(line.at(i))) {
                *error = QStringLiteral("a blank must follow a quoted text");
                return false;
            }
        } else {
            // An unquoted word runs to the next blank; any quotes or backslashes inside it are
            // kept literally.
            while (i < line.size() && !isBlank(line.at(i)))
                token.text += line.at(i++);
        }
        tokens->append(token);
    }
    return true;
}

// Only an unquoted token matches, so a quoted "page" is a text and not a key. An index past the
// end gives false, which lets callers test positions without first checking the size.
bool isWord(const QList<Token> &tokens, int i, const char *word)
{
    return i < tokens.size() && !tokens.at(i).quoted && tokens.at(i).text == QLatin1String(word);
}

// "initdat-export 1", blanks around and between the words allowed.
bool isFormatLine(const QString &line)
{
    QList<Token> tokens;
    QString error;
    // The split error is discarded: a first line that cannot be split is simply not the format
    // line.
    return splitLine(line, &tokens, &error) && tokens.size() == 2 &&
           isWord(tokens, 0, "initdat-export") && isWord(tokens, 1, "1");
}

// An empty line, blanks only, or a comment.
bool isSkipped(const QString &line)
{
    // Only the first non-blank character decides: "  # note" is skipped, while "page # note" is
    // parsed.
    for (const QChar c : line) {
        if (!isBlank(c))
            return c == QLatin1Char('#');
    }
    return true;
}

bool parsePassword(const QString &hex, QByteArray *bytes)
{
    // The lower-case digits only: the manifest writes them so.
    static const QString digits = QString::fromLatin1(common::lowerHexDigits);
    // Exactly 8 lower-case digits giving 4 bytes; e.g. "1e9b0bd7" gives the bytes 0x1e 0x9b 0x0b
    // 0xd7, while "1E9B0BD7" or 7 digits are refused.
    if (hex.size() != 8)
        return false;
    for (const QChar c : hex) {
        if (!digits.contains(c))
            return false;
    }
    *bytes = QByteArray::fromHex(hex.toLatin1());
    return true;
}

// page "NAME" file "FILE" [password HEX [disabled]]
bool parsePage(const QList<Token> &tokens, ExportedPage *page, QString *error)
{
    const int n = tokens.size();
    if (n < 4 || !tokens.at(1).quoted || !isWord(tokens, 2, "file") || !tokens.at(3).quoted) {
        *error = QStringLiteral("expected: page \"NAME\" file \"FILE\" [password HEX [disabled]]");
        return false;
    }
    page->name = tokens.at(1).text;
    page->file = tokens.at(3).text;
    // Cleared before the optional part, so a page without a password leaves here disabled.
    page->passwordEnabled = false;
    if (n == 4)
        return true;
    // After the file, only 6 tokens (password HEX) or 7 tokens (with disabled) are valid. Five
    // tokens or more than seven fail. The n < 6 test comes before tokens.at(5) so that no
    // out-of-range token is read.
    if (!isWord(tokens, 4, "password") || n < 6 || tokens.at(5).quoted ||
        !parsePassword(tokens.at(5).text, &page->password) ||
        (n == 7 && !isWord(tokens, 6, "disabled")) || n > 7) {
        *error = QStringLiteral("expected: password followed by 8 lower-case hexadecimal digits "
                                "and optionally 'disabled'");
        return false;
    }
    page->hasPassword = true;
    // Six tokens give an active password; seven, ending in 'disabled', keep the password stored
    // but inactive.
    page->passwordEnabled = n == 6;
    return true;
}

bool parseSetting(const QList<Token> &tokens, QString *value, bool *seen, QString *error)
{
    // A repeat is reported as given twice before its own form is checked.
    if (*seen) {
        *error = QStringLiteral("'%1' is given twice").arg(tokens.at(0).text);
        return false;
    }
    if (tokens.size() != 2 || !tokens.at(1).quoted) {
        *error = QStringLiteral("expected: %1 \"TEXT\"").arg(tokens.at(0).text);
        return false;
    }
    *value = tokens.at(1).text;
    *seen = true;
    return true;
}

} // namespace

QByteArray writeManifest(const ExportedProject &project)
{
    QString text = QLatin1String(formatLine) + QLatin1Char('\n');
    text += QStringLiteral("plc-type %1\n").arg(quoted(project.plcType));
    text += QStringLiteral("plc-version %1\n").arg(quoted(project.plcVersion));
    for (const ExportedPage &page : project.pages) {
        text += QStringLiteral("page %1 file %2").arg(quoted(page.name), quoted(page.file));
        if (page.hasPassword) {
            // toHex writes lower-case digits, the only ones that parsePassword accepts.
            text += QStringLiteral(" password %1").arg(QString::fromLatin1(page.password.toHex()));
            if (!page.passwordEnabled)
                text += QStringLiteral(" disabled");
        }
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool parseManifest(const QString &text, ExportedProject *project, ManifestFault *fault)
{
    // An editor may start the file with a byte order mark.
    QStringList lines =
        (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(QLatin1Char('\n'));
    // A checkout that turned the line ends into CR LF changes nothing here.
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!isFormatLine(lines.first())) {
        *fault = {1, QStringLiteral("the first line must be '%1'").arg(QLatin1String(formatLine))};
        return false;
    }
    bool typeSeen = false;
    bool versionSeen = false;
    // Remembers where plc-type was given so that an unknown type or version is reported on that
    // line.
    int typeLine = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (isSkipped(line))
            continue;
        QList<Token> tokens;
        QString error;
        bool ok = splitLine(line, &tokens, &error);
        if (ok && isWord(tokens, 0, "plc-type")) {
            ok = parseSetting(tokens, &project->plcType, &typeSeen, &error);
            typeLine = i + 1;
        } else if (ok && isWord(tokens, 0, "plc-version")) {
            ok = parseSetting(tokens, &project->plcVersion, &versionSeen, &error);
        } else if (ok && isWord(tokens, 0, "page")) {
            ExportedPage page;
            page.manifestLine = i + 1;
            ok = parsePage(tokens, &page, &error);
            project->pages.append(page);
        } else if (ok) {
            // A line whose first token is quoted also ends here, since isWord ignores quoted
            // tokens.
            error = QStringLiteral("unknown key '%1'").arg(tokens.value(0).text);
            ok = false;
        }
        if (!ok) {
            *fault = {i + 1, error};
            return false;
        }
    }
    if (!typeSeen || !versionSeen) {
        *fault = {int(lines.size()),
                  QStringLiteral("the manifest names no %1")
                      .arg(typeSeen ? QStringLiteral("plc-version") : QStringLiteral("plc-type"))};
        return false;
    }
    // A V range of 0 is taken to mean the type and version pair is unknown.
    if (getPlcAddrRange(project->plcType, project->plcVersion, QStringLiteral("V")) == 0) {
        *fault = {typeLine, QStringLiteral("unknown PLC type '%1' with version '%2'")
                                .arg(project->plcType, project->plcVersion)};
        return false;
    }
    return true;
}

} // namespace initdat
