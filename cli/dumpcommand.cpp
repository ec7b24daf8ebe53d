// initdat dump: a readable listing of a block file (header, page table and
// every value descriptor), as far as the block is sound, then its first fault.
#include "cli/cliio.h"
#include "cli/commandline.h"
#include "cli/commands.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "decompile/valueformatter.h"

#include <QHash>

using namespace cli;

namespace {

// Two hex digits per byte, separated by spaces: bytes 0x0A 0xFF give "0a ff".
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QString field(const char *name, const QString &value)
{
    // The name is left-aligned in 16 columns, so every value starts in the same column: "size" is
    // followed by 12 spaces, the separating space and then the value.
    return QStringLiteral("%1 %2").arg(QLatin1String(name), -16).arg(value);
}

QString tagMeaning(quint8 tag)
{
    // An unknown tag is named "invalid" rather than stopping the listing.
    switch (tag) {
    case blockformat::TagByteBinary:
        return QStringLiteral("byte, binary");
    case blockformat::TagByteHex:
        return QStringLiteral("byte, hexadecimal");
    case blockformat::TagByteUnsigned:
        return QStringLiteral("byte, unsigned");
    case blockformat::TagByteSigned:
        return QStringLiteral("byte, signed");
    case blockformat::TagWordBinary:
        return QStringLiteral("word, binary");
    case blockformat::TagWordHex:
        return QStringLiteral("word, hexadecimal");
    case blockformat::TagWordUnsigned:
        return QStringLiteral("word, unsigned");
    case blockformat::TagWordSigned:
        return QStringLiteral("word, signed");
    case blockformat::TagDWordBinary:
        return QStringLiteral("double word, binary");
    case blockformat::TagDWordHex:
        return QStringLiteral("double word, hexadecimal");
    case blockformat::TagDWordUnsigned:
        return QStringLiteral("double word, unsigned");
    case blockformat::TagDWordSigned:
        return QStringLiteral("double word, signed");
    case blockformat::TagReal:
        return QStringLiteral("real");
    case blockformat::TagByteString:
        return QStringLiteral("string");
    case blockformat::TagByteChars:
        return QStringLiteral("characters, byte");
    case blockformat::TagWordChars:
        return QStringLiteral("characters, word");
    case blockformat::TagDWordChars:
        return QStringLiteral("characters, double word");
    default:
        return QStringLiteral("invalid");
    }
}

// Prints only what readBlock got to: it stops after the size when the header was not read, and
// after the lengths when they disagree; a legacy block has no page section fields to show.
void listHeader(const QString &path, int size, const blockreader::BlockContents &c)
{
    printLine(field("block", path));
    printLine(field("size", QStringLiteral("%1 bytes").arg(size)));
    if (!c.headerRead)
        return;
    printLine(field("fixed bytes", hex(c.fixedBytes)));
    printLine(field("block length", QString::number(c.blockLength)));
    printLine(field("time stamp", hex(c.stamp)));
    printLine(field("section length", QString::number(c.sectionLength)));
    printLine(field("image length", QString::number(c.imageLength)));
    if (!c.lengthsAgree)
        return;
    if (c.legacy) {
        printLine(field("page section", QStringLiteral("none (legacy block: one page \"USER0\", "
                                                       "every image byte a hexadecimal byte)")));
        return;
    }
    // The marker is shown as two zero-padded hex digits: 10 gives "0a".
    printLine(field("section marker", QStringLiteral("%1").arg(c.marker, 2, 16, QLatin1Char('0'))));
    printLine(field("size hint", QString::number(c.sizeHint)));
    printLine(field("compressed", QStringLiteral("%1 bytes").arg(c.compressedLength)));
    // The section size is printed only when the section itself was read.
    if (c.sectionRead)
        printLine(field("page section", QStringLiteral("%1 bytes").arg(c.section.size())));
}

void listPages(const blockreader::BlockContents &c)
{
    // Nothing is printed when the page count could not be read; a count whose table has no entries
    // prints the count without the column header.
    if (!c.pageCountRead)
        return;
    printLine(QString());
    printLine(field("pages", QString::number(c.pageCount)));
    if (c.pages.isEmpty())
        return;
    printLine(QStringLiteral("  index  password  name"));
    for (const blockreader::PageTableEntry &page : c.pages) {
        // Whether a password protects the page, never the password itself.
        const QString password =
            page.passwordFlag != 0 ? QStringLiteral("enabled") : QStringLiteral("none");
        printLine(QStringLiteral("  %1  %2  %3")
                      .arg(page.pageIndex, 5)
                      .arg(password, -8)
                      .arg(QString::fromLocal8Bit(page.name)));
    }
}

// Lists the descriptors; returns the first fault met, or an empty string.
QString listValues(const blockreader::BlockContents &c)
{
    printLine(QString());
    printLine(field("values", QString::number(c.valueCount)));
    if (c.valueCount == 0)
        return QString();
    // Keyed by the low 8 bits of each page index; a descriptor whose pageIndex has no entry gets
    // an empty page column.
    QHash<int, QString> pageNames;
    for (const blockreader::PageTableEntry &page : c.pages)
        pageNames.insert(page.pageIndex & 0xFF, QString::fromLocal8Bit(page.name));
    printLine(QStringLiteral("  offset  address   width  tag                          line  page"
                             "        value"));
    const auto *image = reinterpret_cast<const uchar *>(c.image.constData());
    // The descriptor stream starts descriptorOffset bytes into the section, and the walker gets
    // only the bytes from there on; streamOffset counts from that start, so with descriptorOffset
    // 40 and streamOffset 6 the printed offset is 46.
    const auto *stream =
        reinterpret_cast<const uchar *>(c.section.constData()) + c.descriptorOffset;
    blockreader::DescriptorWalker walker(image, c.image.size(), stream,
                                         c.section.size() - c.descriptorOffset, c.descriptorOffset);
    walker.setKnownPages(blockreader::knownPages(c));
    blockreader::ValueDescriptor d;
    // Stops at valueCount or at the first descriptor the walker cannot read; the rows printed so
    // far stay, and the fault is returned for runDump to print.
    for (quint32 i = 0; i < c.valueCount; ++i) {
        if (!walker.next(&d))
            return walker.fault();
        // The address joins the prefix for the descriptor's tag with its byte address.
        const QString address =
            QLatin1String(valueformatter::addressPrefix(d.tag)) + QString::number(d.address);
        const QString tag = QStringLiteral("%1 %2").arg(d.tag, 2).arg(tagMeaning(d.tag));
        const QString lineKind = d.continuation == blockformat::continuationFlag
                                     ? QStringLiteral("cont")
                                     : QStringLiteral("new");
        printLine(QStringLiteral("  %1  %2  %3  %4  %5  %6  %7")
                      .arg(c.descriptorOffset + d.streamOffset, 6)
                      .arg(address, -8)
                      .arg(d.width, -5)
                      .arg(tag, -27)
                      .arg(lineKind, -4)
                      .arg(pageNames.value(d.pageIndex), -10)
                      .arg(valueformatter::valueText(d.tag, image + d.address, d.width)));
    }
    return QString();
}

} // namespace

// Reads the block whole, lists the header, the pages and, for a sound block, the values, then
// prints the first fault, which makes the exit code 1.
int runDump(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("dump"),
        QStringLiteral(
            "List the contents of a block file: header fields, page "
            "table (without passwords) and every value with its V "
            "address, width, value type tag, page and value as it "
            "would be decompiled; \"offset\" is the descriptor's place in "
            "the decompressed page section, \"line\" tells whether the "
            "value starts a page line or continues one. A damaged block is listed as far "
            "as it is sound, followed by its first fault and the offset "
            "where it was found; the exit code is then 1."));
    line.addArgument(QStringLiteral("BLOCK"),
                     QStringLiteral("Block file (\"-\" for standard input)."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString path = line.argument(0);
    QByteArray block;
    QString error;
    if (!readInput(path, &block, &error))
        return fail(error);

    // An empty block is not passed to readBlock; it is listed as valid and the command exits with
    // 0.
    if (block.isEmpty()) {
        printLine(field("block", path));
        printLine(field("size", QStringLiteral("0 bytes (empty block: a decompile deletes every "
                                               "data page)")));
        return ExitOk;
    }
    blockreader::BlockContents contents;
    // readBlock fills contents as far as the block is sound even when it returns false, so the
    // header and the pages are printed before the fault.
    const bool sound = blockreader::readBlock(block, &contents);
    listHeader(path, block.size(), contents);
    listPages(contents);
    // For an unsound block the values are not walked and readBlock's own fault is shown; for a
    // sound one the fault, if any, comes from the descriptor walk.
    const QString fault = sound ? listValues(contents) : contents.fault;
    if (fault.isEmpty())
        return ExitOk;
    printLine(QString());
    printLine(field("fault", fault));
    // The fault ends the listing and is also passed to fail with the block path in front, which
    // gives the failing exit code.
    return cli::fail(QStringLiteral("%1: %2").arg(path, fault));
}
