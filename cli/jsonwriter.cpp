/*
 * Builds JSON text by hand in one byte buffer. A stack of levels records, for each open object or
 * array, whether anything has been written in it and whether it is compact. Every value, key and
 * opening bracket first calls beforeValue, which writes the comma and, for a non-compact level,
 * the newline and indent. Calls must pair up: each begin needs its end, and a key must be followed
 * by exactly one value or begin.
 */
#include "cli/jsonwriter.h"

namespace cli {

void JsonWriter::newLine()
{
    m_out += '\n';
    // Two spaces per open level; close pops its level before calling this, so a closing bracket
    // lines up with the line that opened it.
    m_out += QByteArray(2 * m_levels.size(), ' ');
}

void JsonWriter::beforeValue()
{
    // A value right after a key stays on the key's line and takes no comma; clearing the flag
    // makes the next member take one.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.isEmpty())
        return;
    Level &level = m_levels.last();
    if (!level.empty)
        m_out += level.compact ? ", " : ",";
    level.empty = false;
    if (!level.compact)
        newLine();
}

void JsonWriter::beginObject(Layout layout)
{
    beforeValue();
    // Compactness is inherited: anything opened inside a compact level is compact too, whatever
    // layout is asked for.
    const bool compact = layout == Compact || (!m_levels.isEmpty() && m_levels.last().compact);
    m_out += '{';
    // The first flag tells an object from an array; the level starts empty, so its first member
    // takes no comma.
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
    // An empty level closes on its own line as "{}" or "[]", without a newline in between.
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
    m_out += quoted(QString::fromUtf8(name));
    m_out += ": ";
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    beforeValue();
    m_out += quoted(text);
}

void JsonWriter::value(const char *text)
{
    value(QString::fromUtf8(text));
}

void JsonWriter::value(qint64 number)
{
    beforeValue();
    m_out += QByteArray::number(number);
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
    // Returns a copy with a final newline; the buffer itself is not changed.
    QByteArray out = m_out;
    out += '\n';
    return out;
}

QByteArray JsonWriter::quoted(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        default:
            // Control characters, the HTML-significant "<", ">", "&" and the
            // two line separators that end a script line.
            if (u < 0x20 || u == '<' || u == '>' || u == '&' || u == 0x2028 || u == 0x2029)
                escaped += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += QLatin1Char('"');
    return escaped.toUtf8();
}

} // namespace cli
