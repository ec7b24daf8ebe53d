// The text form of a document: labeled lines and aligned tables; the JSON
// scopes and the members without a label leave no trace.
#pragma once

#include "cli/output/printer.h"

#include <QStringList>

namespace cli {

class TextPrinter final : public Printer
{
public:
    void beginObject(const char *key = nullptr, Layout layout = Indented) override;
    void endObject() override;
    void beginArray(const char *key, Layout layout = Indented) override;
    void endArray() override;

    void field(const char *key, const FieldValue &value) override;
    void field(const char *key, const FieldValue &value, const QString &label,
               const QString &text) override;
    void textLine(const QString &line) override;
    void textField(const QString &label, const QString &text) override;
    void setLabelLayout(int width, const QString &separator) override;

    void beginTable(const char *key, const TableLayout &layout) override;
    void beginRow() override;
    void endRow() override;
    void endTable() override;
    void cell(int column, const char *key, const FieldValue &value, const QString &text) override;

    QByteArray finish() override;

private:
    QString line(const QStringList &cells, const QVector<int> &widths) const;

    QString m_text;
    int m_labelWidth = 0;
    QString m_labelSeparator = QStringLiteral(": ");
    // The open table: its layout and the cells of its rows so far.
    bool m_inTable = false;
    TableLayout m_table;
    QVector<QStringList> m_rows;
};

} // namespace cli
