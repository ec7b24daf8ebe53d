// A small JSON writer for the host's machine-readable output: keys keep the
// order in which they are written, containers are indented two blanks per
// level, and a container opened as compact is written on one line. Strings
// are written as UTF-8; "<", ">" and "&" are escaped so that a document can
// be embedded in an HTML script element unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace cli {

class JsonWriter
{
public:
    enum Layout { Indented, Compact };

    void beginObject(Layout layout = Indented);
    void endObject();
    void beginArray(Layout layout = Indented);
    void endArray();

    // The key of the next member of the open object.
    void key(const char *name);

    void value(const QString &text);
    void value(const char *text);
    void value(qint64 number);
    void value(int number) { value(static_cast<qint64>(number)); }
    void value(uint number) { value(static_cast<qint64>(number)); }
    void value(bool flag);
    void nullValue();
    // A number already in JSON form ("12.50").
    void rawNumber(const QByteArray &number);

    // key(name) followed by value(v).
    template <typename T> void field(const char *name, const T &v)
    {
        key(name);
        value(v);
    }

    // The document with a final line feed. Every container must be closed.
    QByteArray finish();

    static QByteArray quoted(const QString &text);
    static void appendQuoted(QByteArray *out, const QString &text);

private:
    struct Level {
        bool object;
        bool compact;
        bool empty;
    };

    void beforeValue();
    void newLine();
    void close(char bracket);

    QByteArray m_out;
    QVector<Level> m_levels;
    bool m_afterKey = false;
};

} // namespace cli
