/*
 * Builds the text form in one string: labeled fields and text lines are appended at once, while a
 * table's cells are held per row until endTable(), which works out the column widths, writes the
 * header and the rows, and clears them. JSON scopes and unlabeled fields do nothing here, and
 * nothing checks that scopes balance.
 */
#include "cli/output/textprinter.h"

#include <algorithm>

namespace cli {

void TextPrinter::beginObject(const char *, Layout) {}

void TextPrinter::endObject() {}

void TextPrinter::beginArray(const char *, Layout) {}

void TextPrinter::endArray() {}

void TextPrinter::field(const char *, const FieldValue &) {}

void TextPrinter::field(const char *, const FieldValue &, const QString &label, const QString &text)
{
    textField(label, text);
}

void TextPrinter::textLine(const QString &line)
{
    m_text += line;
    m_text += QLatin1Char('\n');
}

void TextPrinter::textField(const QString &label, const QString &text)
{
    // leftJustified pads but never cuts, so a label longer than the width pushes the separator
    // right.
    textLine(label.leftJustified(m_labelWidth) + m_labelSeparator + text);
}

void TextPrinter::setLabelLayout(int width, const QString &separator)
{
    m_labelWidth = width;
    m_labelSeparator = separator;
}

void TextPrinter::beginTable(const char *, const TableLayout &layout)
{
    m_inTable = true;
    m_table = layout;
    m_rows.clear();
}

void TextPrinter::beginRow()
{
    m_rows.append(QStringList());
}

void TextPrinter::endRow() {}

void TextPrinter::cell(int column, const char *, const FieldValue &, const QString &text)
{
    // A cell outside an open table, before its first row, or in a column the layout lacks is
    // dropped.
    if (!m_inTable || m_rows.isEmpty() || column < 0 || column >= m_table.columns.size())
        return;
    QStringList &row = m_rows.last();
    // Skipped columns become empty cells, so a row is as long as one past its last cell.
    while (row.size() <= column)
        row.append(QString());
    row[column] = text;
}

QString TextPrinter::line(const QStringList &cells, const QVector<int> &widths) const
{
    QString out;
    // Only the row's own cells are written, so a row that ends early makes a shorter line.
    for (int i = 0; i < cells.size(); ++i) {
        const TableColumn &column = m_table.columns.at(i);
        out += column.gap;
        out += column.align == TableColumn::Right ? cells.at(i).rightJustified(widths.at(i))
                                                  : cells.at(i).leftJustified(widths.at(i));
    }
    if (m_table.trimTrailingBlanks) {
        int end = out.size();
        while (end > 0 && out.at(end - 1) == QLatin1Char(' '))
            --end;
        out.truncate(end);
    }
    return out;
}

void TextPrinter::endTable()
{
    if (!m_inTable)
        return;
    m_inTable = false;
    // A hidden table drops its rows and writes nothing, header included.
    if (!m_table.textShown) {
        m_rows.clear();
        return;
    }
    const QVector<TableColumn> &columns = m_table.columns;
    QVector<int> widths;
    QStringList header;
    for (const TableColumn &column : columns) {
        widths.append(column.width);
        header.append(column.header);
    }
    for (int i = 0; i < columns.size(); ++i) {
        // A fit column grows to its widest text: width 0, header "Page" and cells "main" and
        // "setup_values" give 12; other columns keep their set width.
        if (!columns.at(i).fit)
            continue;
        widths[i] = std::max(widths.at(i), int(header.at(i).size()));
        for (const QStringList &row : qAsConst(m_rows)) {
            if (i < row.size())
                widths[i] = std::max(widths.at(i), int(row.at(i).size()));
        }
    }
    // The header line ends with the last column that has a header.
    while (!header.isEmpty() && header.last().isEmpty())
        header.removeLast();
    textLine(line(header, widths));
    for (const QStringList &row : qAsConst(m_rows))
        textLine(line(row, widths));
    m_rows.clear();
}

QByteArray TextPrinter::finish()
{
    return m_text.toUtf8();
}

} // namespace cli
