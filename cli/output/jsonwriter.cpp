/*
 * Builds JSON text in one byte array. m_levels is a stack of open containers, each marked compact
 * or not and still empty or not, and beforeValue uses it to place commas and line breaks before
 * every key or value. key sets m_afterKey, so the value that follows sits on the same line.
 * appendQuoted escapes strings, and finish returns the text with a final line feed.
 */
#include "cli/output/jsonwriter.h"

#include "common/hexdigits.h"

#include <charconv>

namespace cli {

void JsonWriter::newLine()
{
    // The indent is two blanks per open level, so a member at depth 2 gets four blanks.
    m_out += '\n';
    m_out.append(2 * m_levels.size(), ' ');
}

void JsonWriter::beforeValue()
{
    // A value directly after its key follows the ": " with no comma and no line break.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // A top-level value needs no separator.
    if (m_levels.isEmpty())
        return;
    Level &level = m_levels.last();
    // Members are separated by ", " in a compact container and by "," plus a new line in an
    // indented one.
    if (!level.empty)
        m_out += level.compact ? ", " : ",";
    level.empty = false;
    if (!level.compact)
        newLine();
}

void JsonWriter::beginObject(Layout layout)
{
    beforeValue();
    // Compactness is inherited: inside a compact container, even an Indented container is written
    // on one line.
    const bool compact = layout == Compact || (!m_levels.isEmpty() && m_levels.last().compact);
    m_out += '{';
    // A new level starts empty, so its first member gets no comma.
    m_levels.append({true, compact, true});
}

void JsonWriter::beginArray(Layout layout)
{
    beforeValue();
    const bool compact = layout == Compact || (!m_levels.isEmpty() && m_levels.last().compact);
    m_out += '[';
    m_levels.append({false, compact, true});
}

void JsonWriter::close(char bracket)
{
    const Level level = m_levels.takeLast();
    // The level is popped first, so the closing bracket lands at the outer indent. An empty
    // container closes straight away as {} or [].
    if (!level.empty && !level.compact)
        newLine();
    m_out += bracket;
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::key(const char *name)
{
    beforeValue();
    // Keys are plain ASCII names of this program; they need no escaping.
    m_out += '"';
    m_out += name;
    m_out += "\": ";
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    beforeValue();
    appendQuoted(&m_out, text);
}

void JsonWriter::value(const char *text)
{
    value(QString::fromUtf8(text));
}

void JsonWriter::value(qint64 number)
{
    beforeValue();
    // Straight into the output: a map or dump writes tens of thousands of
    // numbers, and a temporary array for each of them costs more than the digits.
    char digits[24];
    // 24 characters hold any qint64; the longest, -9223372036854775808, takes 20.
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    m_out.append(digits, int(end.ptr - digits));
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    m_out += flag ? "true" : "false";
}

void JsonWriter::nullValue()
{
    beforeValue();
    m_out += "null";
}

void JsonWriter::rawNumber(const QByteArray &number)
{
    beforeValue();
    m_out += number;
}

QByteArray JsonWriter::finish()
{
    // The copy leaves m_out without a trailing line feed.
    QByteArray out = m_out;
    out += '\n';
    return out;
}

QByteArray JsonWriter::quoted(const QString &text)
{
    QByteArray out;
    appendQuoted(&out, text);
    return out;
}

void JsonWriter::appendQuoted(QByteArray *out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const int size = utf8.size();
    *out += '"';
    for (int i = 0; i < size; ++i) {
        // The loop works on UTF-8 bytes, so multibyte characters pass through unchanged, apart
        // from the two separators handled below.
        const auto u = static_cast<uchar>(utf8.at(i));
        switch (u) {
        case '"':
            *out += "\\\"";
            continue;
        case '\\':
            *out += "\\\\";
            continue;
        case '\n':
            *out += "\\n";
            continue;
        case '\r':
            *out += "\\r";
            continue;
        case '\t':
            *out += "\\t";
            continue;
        default:
            break;
        }
        // Control characters and the HTML-significant "<", ">", "&".
        if (u < 0x20 || u == '<' || u == '>' || u == '&') {
            *out += "\\u00";
            *out += common::lowerHexDigits[u >> 4];
            *out += common::lowerHexDigits[u & 0xF];
            continue;
        }
        // U+2028 and U+2029 (E2 80 A8, E2 80 A9) end a line of a script.
        if (u == 0xE2 && size - i >= 3 && static_cast<uchar>(utf8.at(i + 1)) == 0x80 &&
            (static_cast<uchar>(utf8.at(i + 2)) & 0xFE) == 0xA8) {
            *out += static_cast<uchar>(utf8.at(i + 2)) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the two bytes of the separator that were just written out as one escape.
            i += 2;
            continue;
        }
        *out += static_cast<char>(u);
    }
    *out += '"';
}

} // namespace cli
