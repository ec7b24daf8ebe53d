/*
 * Builds a raw-number FieldValue and gives a value's text, the form the text output shows.
 */
#include "cli/output/printer.h"

namespace cli {

FieldValue FieldValue::rawNumber(const QByteArray &number)
{
    FieldValue value;
    value.m_kind = RawNumber;
    value.m_raw = number;
    return value;
}

QString FieldValue::text() const
{
    switch (m_kind) {
    case String:
        return m_string;
    case Integer:
        return QString::number(m_integer);
    case Boolean:
        // A Boolean is kept in m_integer, where any nonzero value means true.
        return m_integer != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case RawNumber:
        return QString::fromLatin1(m_raw);
    case Null:
        break;
    }
    return QString();
}

} // namespace cli
