// One interface for the host's document outputs: a command renders its
// model once through a Printer, and the text printer and the JSON printer
// each make their form from the same calls.
//
// The JSON form is a tree of objects and arrays with named members. The text
// form knows no tree: it is a sequence of lines, where a field with a label
// becomes a line "LABEL TEXT" and a table becomes a header line and one line
// per row with its columns padded. Where the two forms carry different
// things, the call says so: a field without a label, an array or an object
// are JSON only; textLine() and textField() are text only; a table without a
// key is text only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <type_traits>

namespace cli {

// The value of a member of the JSON document, with the text that shows it
// when no other text is given.
class FieldValue
{
public:
    enum Kind { Null, String, Integer, Boolean, RawNumber };

    FieldValue() = default;
    FieldValue(const QString &text) : m_kind(String), m_string(text) {}
    FieldValue(const char *text) : m_kind(String), m_string(QString::fromUtf8(text)) {}
    FieldValue(QLatin1String text) : m_kind(String), m_string(text) {}
    FieldValue(bool flag) : m_kind(Boolean), m_integer(flag ? 1 : 0) {}
    template <typename T, typename = std::enable_if_t<std::is_integral<T>::value>>
    FieldValue(T number) : m_kind(Integer), m_integer(static_cast<qint64>(number))
    {
    }

    // A number already in JSON form ("12.50").
    static FieldValue rawNumber(const QByteArray &number);

    Kind kind() const { return m_kind; }
    const QString &string() const { return m_string; }
    qint64 integer() const { return m_integer; }
    bool boolean() const { return m_integer != 0; }
    const QByteArray &raw() const { return m_raw; }

    // The value as text: a string as it is, a number in decimal, "true" or
    // "false", and nothing for null.
    QString text() const;

private:
    Kind m_kind = Null;
    qint64 m_integer = 0;
    QString m_string;
    QByteArray m_raw;
};

// A column of a table as the text form lays it out. Cells are padded to the
// width (never cut); a column that fits is widened to its widest cell or
// header.
struct TableColumn {
    QString header;
    int width = 0;
    enum Align { Left, Right } align = Left;
    bool fit = false;
    // Written before the column's cell; before the first column it is the
    // indent of the line.
    QString gap = QStringLiteral("  ");
};

struct TableLayout {
    QVector<TableColumn> columns;
    // Blanks at the end of a line are dropped (a padded last cell, or a row
    // that leaves its last columns out).
    bool trimTrailingBlanks = false;
    // False when the text form leaves the table out, header and all (a list
    // that the text shows only when it has entries, say); JSON has it anyway.
    bool textShown = true;
};

class Printer
{
public:
    enum Layout { Indented, Compact };

    virtual ~Printer() = default;

    // Scopes of the JSON document: `key` names the member of the open
    // object, null for the document itself or an element of an array. A
    // compact scope is written on one line, and so is everything inside it.
    virtual void beginObject(const char *key = nullptr, Layout layout = Indented) = 0;
    virtual void endObject() = 0;
    virtual void beginArray(const char *key, Layout layout = Indented) = 0;
    virtual void endArray() = 0;

    // A member of the open JSON object that the text form does not show.
    virtual void field(const char *key, const FieldValue &value) = 0;
    // A member shown in both forms; the text form has the line LABEL TEXT,
    // laid out as setLabelLayout() says.
    virtual void field(const char *key, const FieldValue &value, const QString &label,
                       const QString &text) = 0;
    void field(const char *key, const FieldValue &value, const QString &label)
    {
        field(key, value, label, value.text());
    }

    // Lines of the text form that the JSON form does not carry.
    virtual void textLine(const QString &line) = 0;
    virtual void textField(const QString &label, const QString &text) = 0;

    // A labeled line of the text form is the label padded to `width`, then
    // `separator`, then the text. Until set: no padding, separator ": ".
    virtual void setLabelLayout(int width, const QString &separator) = 0;

    // A table: in JSON the array `key` of compact objects, one per row; in
    // text a header line (ending with the last column that has a header) and
    // a line per row, written at endTable() when the widths are known. A
    // table without a key is text only. Tables do not nest, and the text
    // form has no other lines between beginTable() and endTable().
    virtual void beginTable(const char *key, const TableLayout &layout) = 0;
    virtual void beginRow() = 0;
    virtual void endRow() = 0;
    virtual void endTable() = 0;
    // A cell of the open row: the JSON member `key` (none when null; a cell
    // may sit in an object nested in the row) and `text` in column `column`
    // of the text form. A row that leaves its last columns without a cell
    // ends early.
    virtual void cell(int column, const char *key, const FieldValue &value,
                      const QString &text) = 0;
    void cell(int column, const char *key, const FieldValue &value)
    {
        cell(column, key, value, value.text());
    }
    void textCell(int column, const QString &text) { cell(column, nullptr, FieldValue(), text); }

    // The document as UTF-8 bytes, its last line ended; every scope must be
    // closed.
    virtual QByteArray finish() = 0;
};

} // namespace cli
