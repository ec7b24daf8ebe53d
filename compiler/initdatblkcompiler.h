// The initial-data compiler: turns the data pages of a project into one
// compiled block for the host, and a compiled block back into data pages.
//
// Hosts call the static functions only. Each compile or decompile creates one
// compiler object as the workspace of that run and destroys it before it
// returns; the object is never reused.
#pragma once

#include "block/blockwriter.h"
#include "common/initdatexport.h"

#include <errorshowlistwidget.h>
#include <prjobjectproperty.h>
#include <prjsymboloperator.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class INITDATBLK_EXPORT InitDatBlkCompiler : public QObject
{
    Q_OBJECT

public:
    // Largest number of data pages a compiled block can describe.
    static constexpr int maxPageCount = 128;

    // Compiles every data page of the project into `block`. Reports each
    // error to `errorList` (may be null) and raises `errorCount` by one per
    // error message; `reserved` is set to 0. True when a block was produced.
    static bool compilePrjInitDatBlock(const QString &projectPath, QByteArray &block,
                                       ErrorShowListWidget *errorList, int &errorCount,
                                       int &reserved);
    // Replaces the project's data pages by the pages that `block` describes.
    // True when the pages were replaced; on false the project is unchanged.
    static bool decompilePrjInitDatBlock(const QString &projectPath, const QByteArray &block);
    // Reads the text of one data page; false (text unchanged) when the page
    // is missing or its record cannot be read.
    static bool getDatBlock(const QString &projectPath, const QString &pageName, QString &text);
    // Creates a new data page at the end of the project holding `text`.
    static bool insertDatBlock(const QString &projectPath, const QString &pageName,
                               const QString &text);

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 5's Q_OBJECT declares trUtf8 beside tr; Qt 6 dropped it. Hosts that
    // call it keep working: it translates exactly as tr does.
    static QString trUtf8(const char *sourceText, const char *disambiguation = nullptr, int n = -1)
    {
        return tr(sourceText, disambiguation, n);
    }
#endif

    InitDatBlkCompiler();
    ~InitDatBlkCompiler() override;

private:
    friend struct InitDatBlkCompilerTestAccess;

    bool compileBlock(const QString &projectPath, QByteArray &block, ErrorShowListWidget *errorList,
                      int &errorCount, int &reserved);
    bool decompileBlock(const QString &projectPath, const QByteArray &block);
    int checkLine(const QString &line, QStringList &tokens);
    QByteArray converData(QString value, int widthCode, char &typeTag, unsigned char &stringLength);
    int getAddrFlag(const QString &addr);
    QString getErrStr(int code);

    // The workspace of one run. The constructor is public, so a host built
    // against this header may allocate the object itself and bakes its size
    // and layout in: every field below stays, in this order, for as long as
    // the library keeps its major version. pageLines, currentLine,
    // lineCounts, lineTokens, valueRecords, pageEntries, pageProperty,
    // pageRecord, recordHeaderArray and recordTextArray are no longer read or
    // written by the library (the work moved to the page compiler and the
    // block reader); they only hold the layout.
    QString projectPath;
    PrjSymbolOperator *symbolOperator = nullptr;
    int pageCount;
    int vAreaSize;
    QString pageText;
    QStringList pageLines;
    QString currentLine;
    int lineCounts[maxPageCount];
    QStringList lineTokens;
    QByteArray vImage;
    QByteArray pageValueTable;
    int valueCount;
    QList<ValueRecord> valueRecords;
    PageEntry pageEntries[maxPageCount];
    PrjObjectProperty pageProperty;
    QByteArray pageRecord;
    QByteArray recordHeaderArray;
    QByteArray recordTextArray;
};
