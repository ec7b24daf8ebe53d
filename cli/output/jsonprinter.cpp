/*
 * Maps Printer calls onto a JsonWriter. Fields and containers pass through, calls meant only for
 * text do nothing, and a table becomes an array of row objects only when it has a key. m_tables is
 * a stack of open tables, so row and cell calls act on the innermost one.
 */
#include "cli/output/jsonprinter.h"

namespace cli {

namespace {

JsonWriter::Layout writerLayout(Printer::Layout layout)
{
    return layout == Printer::Compact ? JsonWriter::Compact : JsonWriter::Indented;
}

} // namespace

// Each kind returns after writing; Null breaks out to the null written after the switch.
void JsonPrinter::value(const FieldValue &value)
{
    switch (value.kind()) {
    case FieldValue::String:
        m_json.value(value.string());
        return;
    case FieldValue::Integer:
        m_json.value(value.integer());
        return;
    case FieldValue::Boolean:
        m_json.value(value.boolean());
        return;
    case FieldValue::RawNumber:
        m_json.rawNumber(value.raw());
        return;
    case FieldValue::Null:
        break;
    }
    m_json.nullValue();
}

void JsonPrinter::beginObject(const char *key, Layout layout)
{
    if (key)
        m_json.key(key);
    m_json.beginObject(writerLayout(layout));
}

void JsonPrinter::endObject()
{
    m_json.endObject();
}

void JsonPrinter::beginArray(const char *key, Layout layout)
{
    if (key)
        m_json.key(key);
    m_json.beginArray(writerLayout(layout));
}

void JsonPrinter::endArray()
{
    m_json.endArray();
}

void JsonPrinter::field(const char *key, const FieldValue &v)
{
    m_json.key(key);
    value(v);
}

// The label and text exist only for the text form; JSON keeps just the key and value.
void JsonPrinter::field(const char *key, const FieldValue &v, const QString &, const QString &)
{
    field(key, v);
}

void JsonPrinter::textLine(const QString &) {}

void JsonPrinter::textField(const QString &, const QString &) {}

void JsonPrinter::setLabelLayout(int, const QString &) {}

// A keyless table pushes true and writes nothing; a keyed one pushes false and opens an array
// under its key, which endTable closes.
void JsonPrinter::beginTable(const char *key, const TableLayout &)
{
    m_tables.append(key == nullptr);
    if (key)
        beginArray(key);
}

void JsonPrinter::beginRow()
{
    // A row opens a compact object only when the innermost table has a key.
    if (!m_tables.isEmpty() && !m_tables.last())
        m_json.beginObject(JsonWriter::Compact);
}

void JsonPrinter::endRow()
{
    if (!m_tables.isEmpty() && !m_tables.last())
        m_json.endObject();
}

void JsonPrinter::endTable()
{
    if (m_tables.isEmpty())
        return;
    // takeLast pops the table, and only a keyed table opened an array that needs closing. An
    // endTable with no open table does nothing.
    if (!m_tables.takeLast())
        endArray();
}

void JsonPrinter::cell(int, const char *key, const FieldValue &v, const QString &)
{
    // A cell without a key, or one inside a keyless table, writes nothing.
    if (key && !m_tables.isEmpty() && !m_tables.last())
        field(key, v);
}

QByteArray JsonPrinter::finish()
{
    return m_json.finish();
}

} // namespace cli
