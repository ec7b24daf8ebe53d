/*
 * Builds a SARIF log of a compile's report with JsonWriter, writing every scope in document order:
 * the root object, then one run holding the tool and its rules, the base id the page locations
 * refer to, one invocation with the notices and reasons, the column kind, and a result per
 * diagnostic. The rules table serves twice: writeRules lists it in order, and ruleIndex finds a
 * result's rule by message number, so a result's ruleIndex is the position of its rule in that
 * list. Each begin call is matched by its end before finish() is called.
 */
#include "cli/output/sarifreport.h"

#include "cli/output/jsonwriter.h"
#include "workflows/report/reportlines.h"

#include "syntax/errorcodes.h"

#include <QDir>
#include <QUrl>

#include <iterator>

using namespace initdat;

namespace cli {
namespace {

// An entry ties the internal code, from which errorMessage() gives the descriptions, to the
// message number that ruleId() and the results' errorNumber() use; both numbers of an entry must
// name the same error for a result to find its rule.
struct Rule {
    int code;       // internal error code
    int number;     // error number of its message
    const char *id; // short name
    const char *help;
};

// Every error a compile reports, with what to do about it.
const Rule rules[] = {
    {InitDatErrOverlap, 2770, "AddressAlreadyAssigned",
     "Two values share a byte of V memory. Move one of them to a free address; 'initdat map' "
     "shows the used and free ranges."},
    {InitDatErrAddressRange, 2771, "AddressOutOfRange",
     "The address lies beyond the V memory of the PLC type. Use a lower address or a PLC "
     "type with more V memory (--plc)."},
    {InitDatErrSyntax, 2772, "IllegalSyntax",
     "A line is an address followed by values separated by commas, optionally followed by a "
     "// comment. Check the token at the reported column."},
    {InitDatErrWrongSize, 2773, "WrongValueSize",
     "The value does not fit the width of its address (VB: byte, VW: word, VD: double word). "
     "Use a wider address or a smaller value."},
    {InitDatErrStringLength, 2774, "StringTooLong",
     "A string holds at most 255 characters. Split it over several addresses."},
    {InitDatErrUndefinedSymbol, 2779, "UndefinedSymbol",
     "The name is not a global symbol of the project (or of --symbols for check), nor an "
     "address. Define the symbol or correct the name."},
};

// Each base id is written both as a key of originalUriBaseIds and as the uriBaseId of every
// location, so sharing these constants keeps the two uses equal.
const char informationUri[] = "man:initdat(1)";
const char pagesBase[] = "PAGES";
const char filesBase[] = "SRCROOT";

// Linear search of the rules by message number; -1 when none matches, and the result is then
// written without a ruleIndex.
int ruleIndex(int number)
{
    for (int i = 0; i < int(std::size(rules)); ++i) {
        if (rules[i].number == number)
            return i;
    }
    return -1;
}

void writeText(JsonWriter *json, const char *key, const QString &text)
{
    json->key(key);
    json->beginObject(JsonWriter::Compact);
    json->field("text", text);
    json->endObject();
}

void writeRules(JsonWriter *json)
{
    json->key("rules");
    json->beginArray();
    for (const Rule &rule : rules) {
        const QString message = errorMessage(rule.code);
        json->beginObject();
        json->field("id", ruleId(rule.number));
        json->field("name", rule.id);
        // The short description is everything after the first colon of the message: "A: B: C"
        // gives " B: C", leading blank included, and a message without a colon gives an empty one.
        writeText(json, "shortDescription", message.section(QLatin1Char(':'), 1));
        writeText(json, "fullDescription", message);
        writeText(json, "help", QString::fromUtf8(rule.help));
        json->key("defaultConfiguration");
        json->beginObject(JsonWriter::Compact);
        json->field("level", "error");
        json->endObject();
        json->endObject();
    }
    json->endArray();
}

void writeTool(JsonWriter *json)
{
    json->key("tool");
    json->beginObject();
    json->key("driver");
    json->beginObject();
    json->field("name", "initdat");
    json->field("version", INITDAT_VERSION);
    json->field("semanticVersion", INITDAT_VERSION);
    json->field("informationUri", informationUri);
    writeRules(json);
    json->endObject();
    json->endObject();
}

// SRCROOT is the current directory, against which the page files are
// given; the pages of a project have no files, only the project's names.
void writeBases(JsonWriter *json, const Report &report)
{
    json->key("originalUriBaseIds");
    json->beginObject();
    // Only one base is written, the one that this report's result locations point at.
    json->key(report.pagesAreFiles ? filesBase : pagesBase);
    json->beginObject();
    if (report.pagesAreFiles) {
        QString root = QDir::currentPath();
        // A base URI needs a closing '/' for relative page paths to resolve inside the directory;
        // without it "/work/dir" would resolve "a.txt" to "/work/a.txt".
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        json->field("uri", QUrl::fromLocalFile(root).toString(QUrl::FullyEncoded));
    }
    writeText(json, "description",
              report.pagesAreFiles ? QStringLiteral("The directory the check was run in.")
                                   : QStringLiteral("The data pages of the project, by name."));
    json->endObject();
    json->endObject();
}

void writeNotification(JsonWriter *json, const char *level, const QString &text)
{
    json->beginObject();
    json->field("level", level);
    writeText(json, "message", text);
    json->endObject();
}

void writeInvocation(JsonWriter *json, const Report &report)
{
    json->key("invocations");
    json->beginArray();
    json->beginObject();
    // A compile that found errors ran as it should; one that could not read
    // its input or write its block did not.
    const bool compiled = report.output.outcome == codegen::CompileOutput::Compiled ||
                          report.output.outcome == codegen::CompileOutput::LineErrors;
    // Success also needs no reasons: a compile that ran but left reasons is reported as
    // unsuccessful.
    json->field("executionSuccessful", compiled && report.reasons.isEmpty());
    json->key("toolExecutionNotifications");
    json->beginArray();
    // Notices are notes after a compile that ran and errors when it did not; reasons are always
    // errors, and the array is written even when empty.
    for (const QString &notice : report.output.notices)
        writeNotification(json, compiled ? "note" : "error", notice);
    for (const QString &reason : report.reasons)
        writeNotification(json, "error", reason);
    json->endArray();
    json->endObject();
    json->endArray();
}

void writeLocation(JsonWriter *json, const Report &report, const DiagnosticLines &lines,
                   const codegen::Diagnostic &d)
{
    json->key("locations");
    json->beginArray();
    json->beginObject();
    json->key("physicalLocation");
    json->beginObject();
    json->key("artifactLocation");
    json->beginObject(JsonWriter::Compact);
    // For 'check' the page file relative to SRCROOT; for a project the page name's UTF-8 bytes
    // percent-encoded, so "My Page" becomes "My%20Page" under PAGES.
    json->field("uri", report.pagesAreFiles
                           ? relativeUri(d.pageName)
                           : QString::fromLatin1(d.pageName.toUtf8().toPercentEncoding()));
    json->field("uriBaseId", report.pagesAreFiles ? filesBase : pagesBase);
    json->endObject();
    json->key("region");
    json->beginObject();
    // Line and column are raised to at least 1, SARIF's first line and column, so a diagnostic
    // with 0 still gives a valid region.
    json->field("startLine", qMax(1, d.line));
    json->field("startColumn", qMax(1, d.column));
    if (!d.token.isEmpty())
        json->field("endColumn", qMax(1, d.column) + int(d.token.size()));
    const QString line = lines.line(d);
    // The snippet is left out when DiagnosticLines has no text for the diagnostic's line.
    if (!line.isEmpty())
        writeText(json, "snippet", line);
    json->endObject();
    json->endObject();
    json->endObject();
    json->endArray();
}

void writeResults(JsonWriter *json, const Report &report)
{
    const DiagnosticLines lines(report.pageTexts);
    // fingerprints.at(i) below relies on one fingerprint per diagnostic, in the order of the
    // diagnostics.
    const QStringList fingerprints = diagnosticFingerprints(report, lines);
    json->key("results");
    json->beginArray();
    for (int i = 0; i < report.output.diagnostics.size(); ++i) {
        const codegen::Diagnostic &d = report.output.diagnostics.at(i);
        const int number = errorNumber(d.message);
        json->beginObject();
        json->field("ruleId", ruleId(number));
        if (ruleIndex(number) >= 0)
            json->field("ruleIndex", ruleIndex(number));
        json->field("level", "error");
        writeText(json, "message", d.message);
        writeLocation(json, report, lines, d);
        json->key("partialFingerprints");
        json->beginObject(JsonWriter::Compact);
        json->field("initdatLineHash/v1", fingerprints.at(i));
        json->endObject();
        json->endObject();
    }
    json->endArray();
}

} // namespace

QByteArray sarifReport(const Report &report)
{
    JsonWriter json;
    json.beginObject();
    json.field("$schema", "https://json.schemastore.org/sarif-2.1.0.json");
    json.field("version", "2.1.0");
    json.key("runs");
    json.beginArray();
    json.beginObject();
    writeTool(&json);
    writeBases(&json, report);
    writeInvocation(&json, report);
    // The compile counts columns in UTF-16 code units; SARIF's default,
    // stated for readers that assume otherwise.
    json.field("columnKind", "utf16CodeUnits");
    writeResults(&json, report);
    json.endObject();
    json.endArray();
    json.endObject();
    return json.finish();
}

} // namespace cli
