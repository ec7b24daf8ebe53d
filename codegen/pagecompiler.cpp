// The page compiler: reads every data page of a project, checks every line,
// places all values into one V image, and assembles the compiled block when
// no line anywhere is wrong.
//
// Two passes. The first checks each line on its own (line checker); only when
// every line passed does the second place the values byte by byte, which
// finds what only the whole project shows: a byte assigned twice and a byte
// beyond V memory.
#include "codegen/blockformat.h"
#include "codegen/blockwriter.h"
#include "codegen/usedaddressfile.h"
#include "compiler/datapagerecord.h"
#include "compiler/errorcodes.h"
#include "compiler/initdatblkcompiler.h"

#include <plctypes.h>
#include <prjconvert.h>
#include <prjproject.h>
#include <prjtransaction.h>

#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int addressSpace = blockformat::maxVImageSize; // table entries: VB0 .. VB65535

// Per-byte state of one compile, indexed by V address: one heap block of
// about 640 KiB, cleared once when it is created.
struct WorkTables {
    quint8 usedMap[addressSpace]; // 1 once a value has assigned the byte
    int firstLine[addressSpace];  // 1-based line that assigned it, 0 while unassigned
    int firstPage[addressSpace];  // page index that assigned it
    // The V image under construction. Bytes no value assigns stay 0, which is
    // what filling the gaps with zeros after every value would give.
    char image[addressSpace];
};

// The running address of a line: the number behind the two-letter prefix of
// its address token. A number that does not fit the tables is returned as
// addressSpace, so that its first byte fails the range check.
int lineStartAddress(const QString &addressToken)
{
    bool ok = false;
    const uint number = addressToken.midRef(2).toUInt(&ok, 10);
    if (!ok || number >= uint(addressSpace))
        return addressSpace;
    return int(number);
}

} // namespace

bool InitDatBlkCompiler::compileBlock(const QString &projectPath, QByteArray &block,
                                      ErrorShowListWidget *errorList, int &errorCount,
                                      int &reserved)
{
    // --- Set-up -------------------------------------------------------------
    // Every store read of this compile sees one state of the project, so a
    // decompile committing meanwhile cannot leave it half of each page set.
    const PrjStoreReadScope readScope(projectPath);
    symbolOperator =
        PrjSymbolOperator::getInstance(QStringLiteral("InitDatBlkCompiler"), projectPath);
    QVector<QVector<QStringList>> lineTokenTable(maxPageCount);
    valueCount = 0;
    this->projectPath = projectPath;
    const auto tables = std::make_unique<WorkTables>(); // value-initialised: all zero
    QString errorText;
    int highestAddress = 0;
    int imageLength = 0;
    reserved = 0;

    QString plcType;
    QString plcVersion;
    getPrjPlcTypeVersion(projectPath, plcType, plcVersion);
    vAreaSize = int(getPlcAddrRange(plcType, plcVersion, QStringLiteral("V")));
    // Bytes beyond the work tables are out of range whatever the PLC says.
    const int addressLimit = std::clamp(vAreaSize, 0, addressSpace);

    // The project cannot be read: the same notice as for an unreadable page.
    // An empty page list is otherwise indistinguishable from a project
    // without pages, which would compile to an empty block.
    const auto abortUnreadable = [&]() {
        if (errorList) {
            errorList->append(
                QObject::tr("Project file does not exist or is destroyed and process aborts."));
        }
        return false;
    };

    const QStringList pageNames = getPrjObjectChildren(projectPath, PrjInitDataPages);
    if (pageNames.isEmpty() && !prjLastError().isEmpty())
        return abortUnreadable();
    pageCount = pageNames.size();

    // A refusal costs one error and one message, and no block is produced.
    const auto refuse = [&](const QString &message) {
        ++errorCount;
        if (errorList)
            errorList->append(message);
        block.clear();
        return false;
    };
    if (pageCount > maxPageCount) {
        return refuse(QObject::tr("The project has %1 data pages, more than the %2 a compiled "
                                  "block can hold; nothing was compiled.")
                          .arg(pageCount)
                          .arg(maxPageCount));
    }
    for (const QString &name : pageNames) {
        const int nameBytes = name.toLocal8Bit().size();
        if (nameBytes > blockformat::maxPageNameLength) {
            return refuse(QObject::tr("The data page name \"%1\" is %2 bytes long, more than the "
                                      "%3 a compiled block can hold; nothing was compiled.")
                              .arg(name, QString::number(nameBytes),
                                   QString::number(blockformat::maxPageNameLength)));
        }
    }

    const auto reportLineError = [&](int code, int page, int line) {
        errorText = QObject::tr("Init V Data Page ") +
                    QString::fromLocal8Bit(pageEntries[page].name) +
                    QObject::tr(":line %1,").arg(line) + getErrStr(code);
        ++errorCount;
        if (errorList)
            errorList->appendErrStrInitDat(errorText, projectPath, pageNames.at(page), line);
    };
    const auto errorEnd = [&]() {
        errorText = QObject::tr("Block Size = 0 (bytes), %1 errors.").arg(errorCount);
        if (errorList)
            errorList->append(errorText);
        block.clear();
        return false;
    };

    // --- First pass: read and check every line ------------------------------
    for (int i = 0; i < pageCount; ++i) {
        const QString &pageName = pageNames.at(i);
        PageEntry &entry = pageEntries[i];
        entry.name = pageName.toLocal8Bit();
        entry.nameLength = quint8(entry.name.size() & 0xFF);

        pageProperty.getFromPrj(projectPath, PrjInitDataPages, pageName);
        pageRecord.clear();
        // A damaged record is as unreadable as a missing one.
        if (!getPrjObjectChildContent(projectPath, PrjInitDataPages, pageName, pageRecord) ||
            datapagerecord::decode(pageRecord, &recordHeaderArray, &recordTextArray) ==
                datapagerecord::DecodeResult::Truncated) {
            return abortUnreadable();
        }
        pageText = QString::fromLocal8Bit(recordTextArray.constData(), recordTextArray.size());

        pageLines = pageText.split(QLatin1Char('\n'), Qt::KeepEmptyParts, Qt::CaseSensitive);
        lineCounts[i] = pageLines.size();
        QVector<QStringList> &pageTokens = lineTokenTable[i];
        pageTokens.resize(pageLines.size());
        for (int j = 0; j < pageLines.size(); ++j) {
            currentLine = pageLines.at(j);
            QStringList &tokens = pageTokens[j];
            int code = checkLine(currentLine, tokens);
            // A row of characters at a byte address longer than 255 bytes
            // cannot be described by the block's one-byte string length.
            if (code == InitDatOk && tokens.size() > 1 &&
                getAddrFlag(tokens.at(0)) == InitDatByte) {
                for (int k = 1; k < tokens.size() && code == InitDatOk; ++k) {
                    if (!tokens.at(k).startsWith(QLatin1Char('\'')))
                        continue;
                    char tag = 0;
                    unsigned char length = 0;
                    if (converData(tokens.at(k), InitDatByte, tag, length).size() >
                        blockformat::maxStringLength)
                        code = InitDatErrStringLength;
                }
            }
            if (code != InitDatOk)
                reportLineError(code, i, j + 1);
        }
    }
    if (!errorText.isEmpty())
        return errorEnd();

    // --- Second pass: place every value --------------------------------------
    WorkTables &t = *tables;
    for (int i = 0; i < pageCount; ++i) {
        PageEntry &entry = pageEntries[i];
        pageProperty.getFromPrj(projectPath, PrjInitDataPages, pageNames.at(i));
        // Properties that cannot be read would drop the page's password from
        // the block without a word.
        if (!prjLastError().isEmpty())
            return abortUnreadable();
        if (pageProperty.pwdEnable()) {
            const QString password = pageProperty.pwd().leftJustified(4, QLatin1Char(' '), true);
            entry.password = encodePwdLen4(password.toUpper().toLocal8Bit());
            entry.passwordFlag = blockformat::passwordEnabledFlag;
        } else {
            entry.password = QByteArray(blockformat::pagePasswordSize, '\0');
            entry.passwordFlag = 0;
        }
        entry.pageIndex = quint16(i);

        const QVector<QStringList> &pageTokens = lineTokenTable.at(i);
        for (int j = 0; j < lineCounts[i]; ++j) {
            lineTokens = pageTokens.at(j);
            if (lineTokens.isEmpty())
                continue;
            const int widthCode = getAddrFlag(lineTokens.at(0));
            int a = lineStartAddress(lineTokens.at(0));
            const int n = lineTokens.size() - 1;
            valueCount += n;
            bool lineAbandoned = false;
            for (int k = 0; k < n && !lineAbandoned; ++k) {
                char typeTag = 0;
                unsigned char stringLength = 0;
                const QByteArray bytes =
                    converData(lineTokens.at(k + 1), widthCode, typeTag, stringLength);
                const int start = a;
                // A value of no bytes is placed nowhere, but its descriptor
                // still names its address: keep that inside the tables.
                if (bytes.isEmpty() && start >= addressSpace) {
                    reportLineError(InitDatErrAddressRange, i, j + 1);
                    break;
                }
                for (const char byte : bytes) {
                    if (a >= addressLimit) {
                        reportLineError(InitDatErrAddressRange, i, j + 1);
                        lineAbandoned = true;
                        break;
                    }
                    if (t.usedMap[a]) {
                        // Both assignments are reported, the earlier first.
                        reportLineError(InitDatErrOverlap, t.firstPage[a], t.firstLine[a]);
                        reportLineError(InitDatErrOverlap, i, j + 1);
                        lineAbandoned = true;
                        break;
                    }
                    t.image[a] = byte;
                    t.usedMap[a] = 1;
                    t.firstLine[a] = j + 1;
                    t.firstPage[a] = i;
                    imageLength = std::max(imageLength, a + 1);
                    highestAddress = std::max(highestAddress, a);
                    ++a;
                }
                if (lineAbandoned || !errorText.isEmpty())
                    continue;
                // Every byte up to the highest one assigned belongs to the
                // image, even when only a value of no bytes was met so far.
                imageLength = std::max(imageLength, highestAddress + 1);
                ValueRecord record;
                record.startAddress = start;
                record.length = bytes.size();
                record.typeTag = typeTag;
                record.stringLength = stringLength;
                record.continuation = k > 0 ? 1 : 0;
                record.pageIndex = quint8(i & 0xFF);
                valueRecords.append(record);
            }
        }
    }
    if (!errorText.isEmpty())
        return errorEnd();

    // --- Assembly -------------------------------------------------------------
    vImage = QByteArray(t.image, imageLength);
    blockwriter::sortAndFillGaps(valueRecords);
    pageValueTable =
        blockwriter::buildPageSection(pageEntries, pageCount, valueCount, valueRecords);
    const QByteArray stamp = getInitDataBlkDateTimeStamp(projectPath);
    if (!prjLastError().isEmpty())
        return abortUnreadable();
    block = blockwriter::assembleBlock(stamp, vImage, pageValueTable);

    const QByteArray marks(reinterpret_cast<const char *>(t.usedMap), imageLength);
    // A used-address file that cannot be written is not reported; the block
    // stands on its own.
    usedaddressfile::write(projectPath, marks);

    if (errorList)
        errorList->append(QObject::tr("Block Size = %1 (bytes), 0 errors.").arg(vImage.size()));
    return true;
}
