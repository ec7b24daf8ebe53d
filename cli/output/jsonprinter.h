// The JSON form of a document, written by the host's JSON writer: members in
// the order of the calls, labels and text-only lines and tables left out.
#pragma once

#include "cli/output/jsonwriter.h"
#include "cli/output/printer.h"

namespace cli {

class JsonPrinter final : public Printer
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
    void value(const FieldValue &value);

    JsonWriter m_json;
    // Open tables, inside out: true for one without a key, whose rows the
    // JSON form leaves out.
    QVector<bool> m_tables;
};

} // namespace cli
