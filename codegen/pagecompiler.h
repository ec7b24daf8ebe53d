// The page compiler without a project: page texts handed in memory are
// checked line by line, their values placed into one V image with range and
// overlap checks, and, when nothing is wrong anywhere, the compiled block is
// assembled. Everything a compile reports comes back as values, in the order
// in which a compile from a project reports it.
#pragma once

#include "common/initdatexport.h"
#include "syntax/parsedline.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace codegen {

struct SourcePage {
    QString name;
    QString text; // page text; lines are separated by line feeds
    bool passwordEnabled = false;
    QString password;
    // What the host could not read of this page: its text (the compile ends
    // in the first pass when it reaches the page) or its properties (the
    // compile ends in the second pass when it reaches the page).
    bool textUnreadable = false;
    bool propertiesUnreadable = false;
};

struct CompileInput {
    QVector<SourcePage> pages;    // in project order; the page index is the position
    syntax::SymbolLookup lookup;  // may be empty: no name is a symbol
    int vAreaSize = 0;            // bytes of V memory of the PLC
    QByteArray stamp;             // time stamp bytes for the header (at most 16 used)
    bool stampUnreadable = false; // the stamp could not be read: no block is made
    int priorErrorCount = 0;      // errors counted before this compile (summary line)
    bool collectValues = true;    // fill CompileOutput::values
};

// One error of one page line.
struct Diagnostic {
    int pageIndex = 0;
    QString pageName; // as in the page list
    int line = 0;     // 1-based
    int column = 1;   // 1-based column of the offending token (1 when unknown)
    int code = 0;     // internal error code, -7 to -1
    QString token;    // the offending token as written, empty when unknown
    QString message;  // "ERROR 2772:Illegal syntax for the Data Page entry."
    QString text;     // the list line: "Init V Data Page DATA1:line 3,ERROR 2772:..."
};

// One value placed into the V image.
struct PlacedValue {
    int address = 0; // V offset of its first byte
    int length = 0;  // bytes it occupies
    quint8 tag = 0;
    quint8 stringLength = 0;
    quint8 continuation = 0; // 1 when not the first value of its line
    int pageIndex = 0;
    int line = 0;   // 1-based
    int column = 1; // 1-based column of its token
    QString token;  // the token as written in the line
};

struct CompileOutput {
    enum Outcome {
        Compiled,   // a block was made
        LineErrors, // some line failed: no block, the block argument is cleared
        Refused,    // the project cannot be compiled at all (too many pages, a long name)
        Unreadable, // the host could not read a page or the stamp: nothing is changed
    };
    Outcome outcome = LineErrors;
    bool success() const { return outcome == Compiled; }
    int errorCount = 0;              // errors this compile counted
    QVector<Diagnostic> diagnostics; // in report order
    QStringList notices;             // abort, refusal or summary lines, after the diagnostics
    QByteArray image;                // the V image
    QByteArray usedMap;              // one byte per image byte: 1 assigned, 0 filled
    QVector<PlacedValue> values;     // in placement order
    QByteArray pageSection;          // uncompressed page section
    QByteArray block;                // the compiled block
    int valueCount = 0;              // values the block describes
};

// Compiles the pages. Reports nothing anywhere; the caller shows the
// diagnostics and notices and writes what it needs.
INITDATBLK_EXPORT CompileOutput compilePages(const CompileInput &input);

// The same compile for a host that shows only its outcome (an editor's
// check after every change): the same outcome, diagnostics, notices, image
// and used map, but no page section and no block are assembled, which
// spares their time and memory. With a `diagnosticLimit` above 0 at most
// that many diagnostics are kept, the first ones in report order; errorCount
// and the summary still count every error. A page of garbage then costs its
// reading, not a message per line.
INITDATBLK_EXPORT CompileOutput checkPages(const CompileInput &input, int diagnosticLimit = 0);

// The notice for a project whose pages cannot be read.
INITDATBLK_EXPORT QString unreadableProjectNotice();

} // namespace codegen
