/*
 * Turns a codegen::CompileOutput into the gcc-style or the JSON report, and parses the --format
 * value. Both reports are built whole in memory and returned as UTF-8 bytes; writeReport picks one
 * of them and writes it to standard output. With gcc and a compile that produced no block,
 * writeReport also passes each notice to fail. Every JSON string goes through JsonWriter::quoted,
 * and both lists are indented to sit inside the top-level object.
 */
#include "cli/diagnosticformat.h"

#include "cli/cliio.h"
#include "cli/jsonwriter.h"

namespace cli {
namespace {

// A JSON string literal, escaped as every JSON output of initdat escapes it.
QString jsonString(const QString &text)
{
    return QString::fromUtf8(JsonWriter::quoted(text));
}

// The error number that the message carries ("ERROR 2772:..." gives 2772);
// 0 when the message has none.
int errorNumber(const QString &message)
{
    // "ERROR 2772: bad value": the part before the first ':' is "ERROR 2772", its last
    // space-separated word "2772" gives 2772; a message without a colon, such as "bad value",
    // gives the word "value", which is not a number, so 0.
    const QString head = message.section(QLatin1Char(':'), 0, 0);
    bool ok = false;
    const int number = head.section(QLatin1Char(' '), -1).toInt(&ok);
    return ok ? number : 0;
}

QString jsonDiagnostic(const codegen::Diagnostic &d)
{
    // One multi-argument arg(): a '%' in a page name or token stays as it is.
    return QStringLiteral("{\"file\": %1, \"page\": %1, \"line\": %2, \"column\": %3, "
                          "\"code\": %4, \"message\": %5, \"token\": %6}")
        .arg(jsonString(d.pageName), QString::number(d.line), QString::number(d.column),
             QString::number(errorNumber(d.message)), jsonString(d.message), jsonString(d.token));
}

QString jsonList(const QStringList &items)
{
    if (items.isEmpty())
        return QStringLiteral("[]");
    // One item per line, indented four spaces, with the closing bracket at two, level with the
    // top-level keys.
    return QStringLiteral("[\n    ") + items.join(QLatin1String(",\n    ")) +
           QStringLiteral("\n  ]");
}

} // namespace

bool parseReportFormat(const QString &text, ReportFormat *format)
{
    if (text == QLatin1String("list"))
        *format = ReportFormat::List;
    else if (text == QLatin1String("gcc"))
        *format = ReportFormat::Gcc;
    else if (text == QLatin1String("json"))
        *format = ReportFormat::Json;
    else
        return false;
    return true;
}

QByteArray gccReport(const codegen::CompileOutput &output)
{
    QString text;
    for (const codegen::Diagnostic &d : output.diagnostics) {
        text += d.pageName + QLatin1Char(':') + QString::number(d.line) + QLatin1Char(':') +
                QString::number(d.column) + QLatin1String(": error: ") + d.message +
                QLatin1Char('\n');
    }
    return text.toUtf8();
}

QByteArray jsonReport(const codegen::CompileOutput &output)
{
    QStringList diagnostics;
    for (const codegen::Diagnostic &d : output.diagnostics)
        diagnostics.append(jsonDiagnostic(d));
    QStringList notices;
    for (const QString &notice : output.notices)
        notices.append(jsonString(notice));
    // blockSize is 0 whenever the compile failed, whatever the image holds; the chained arg()
    // calls are safe here because each value is a number or a fixed word.
    const QString summary =
        QStringLiteral("{\"success\": %1, \"blockSize\": %2, \"errorCount\": %3}")
            .arg(output.success() ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(output.success() ? output.image.size() : 0)
            .arg(output.errorCount);
    const QString text = QStringLiteral("{\n  \"diagnostics\": %1,\n  \"notices\": %2,\n"
                                        "  \"summary\": %3\n}\n")
                             .arg(jsonList(diagnostics), jsonList(notices), summary);
    return text.toUtf8();
}

void writeReport(const codegen::CompileOutput &output, ReportFormat format)
{
    if (format == ReportFormat::Json) {
        writeOut(jsonReport(output));
        return;
    }
    writeOut(gccReport(output));
    // The notices of a successful compile are not printed in the gcc form.
    if (output.success())
        return;
    for (const QString &notice : output.notices)
        fail(notice);
}

} // namespace cli
