// initdat dump: a readable listing of a block file (header, page table and
// every value descriptor), as far as the block is sound, then its first fault.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/dumpjson.h"
#include "cli/output/dumplisting.h"
#include "cli/output/tagnames.h"
#include "cli/platform/cliio.h"
#include "workflows/io/boundedread.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "decompile/valueformatter.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>

using namespace initdat;

using namespace cli;

namespace {

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QString field(const char *name, const QString &value)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(name), -16).arg(value);
}

// The project store's stamp is the time of the last change in milliseconds
// since 1970 (UTC), most significant byte first, in the first 8 bytes of the
// stamp area; shown as a date when it reads as one from 2000 to 2199.
QString stampText(const QByteArray &stamp)
{
    QString bytes = hex(stamp);
    if (stamp.size() < 8)
        return bytes;
    const quint64 ms = qFromBigEndian<quint64>(stamp.constData());
    const quint64 from = 946684800000ULL; // 2000-01-01
    const quint64 to = 7258118400000ULL;  // 2200-01-01
    if (ms < from || ms >= to)
        return bytes;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
    return QStringLiteral("%1 (%2 UTC)")
        .arg(bytes, time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

// What the listing leaves out: for git's textconv, the temporary path that
// git hands over and the time stamp that every compile renews.
struct Listing {
    QString path;
    bool textconv = false;
};

void listHeader(const Listing &listing, int size, const blockreader::BlockContents &c)
{
    if (!listing.textconv)
        printLine(field("block", listing.path));
    printLine(field("size", QStringLiteral("%1 bytes").arg(size)));
    if (!c.headerRead)
        return;
    printLine(field("fixed bytes", hex(c.fixedBytes)));
    printLine(field("block length", QString::number(c.blockLength)));
    if (!listing.textconv)
        printLine(field("time stamp", stampText(c.stamp)));
    printLine(field("section length", QString::number(c.sectionLength)));
    printLine(field("image length", QString::number(c.imageLength)));
    if (!c.lengthsAgree)
        return;
    if (c.legacy) {
        printLine(field("page section", QStringLiteral("none (legacy block: one page \"USER0\", "
                                                       "every image byte a hexadecimal byte)")));
        return;
    }
    printLine(field("section marker", QStringLiteral("%1").arg(c.marker, 2, 16, QLatin1Char('0'))));
    printLine(field("size hint", QString::number(c.sizeHint)));
    printLine(field("compressed", QStringLiteral("%1 bytes").arg(c.compressedLength)));
    if (c.sectionRead)
        printLine(field("page section", QStringLiteral("%1 bytes").arg(c.section.size())));
}

void listPages(const blockreader::BlockContents &c)
{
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

// Lists the descriptors up to the first fault.
void listValues(const DumpListing &listing)
{
    const blockreader::BlockContents &c = listing.contents;
    printLine(QString());
    printLine(field("values", QString::number(c.valueCount)));
    if (c.valueCount == 0)
        return;
    // The page column is as wide as the longest name, so that long names or
    // names with blanks keep the value column aligned.
    int pageWidth = 10;
    for (const blockreader::PageTableEntry &page : c.pages)
        pageWidth = std::max(pageWidth, int(QString::fromLocal8Bit(page.name).size()));
    printLine(QStringLiteral("  offset  address   width  tag                          line  %1  "
                             "value")
                  .arg(QStringLiteral("page"), -pageWidth));
    const auto *image = reinterpret_cast<const uchar *>(c.image.constData());
    for (const blockreader::ValueDescriptor &d : listing.values) {
        const QString address =
            QLatin1String(valueformatter::addressPrefix(d.tag)) + QString::number(d.address);
        const QString tag = QStringLiteral("%1 %2").arg(d.tag, 2).arg(tagMeaning(d.tag));
        const QString lineKind = d.continuation == blockformat::continuationFlag
                                     ? QStringLiteral("cont")
                                     : QStringLiteral("new");
        // One pass over the pattern: a '%' in a page name stays text.
        printLine(QStringLiteral("  %1  %2  %3  %4  %5  %6  %7")
                      .arg(QString::number(c.descriptorOffset + d.streamOffset).rightJustified(6),
                           address.leftJustified(8), QString::number(d.width).leftJustified(5),
                           tag.leftJustified(27), lineKind.leftJustified(4),
                           listing.pageNames.value(d.pageIndex).leftJustified(pageWidth),
                           valueformatter::valueText(d.tag, image + d.address, d.width)));
    }
}

} // namespace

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
            "where it was found; the exit code is then 1.\n\n"
            "--textconv gives the listing for git's textconv driver "
            "(git config diff.initdat-block.textconv \"initdat dump --textconv\"): "
            "without the \"block\" line (git passes a temporary file) and "
            "without the \"time stamp\" line (every compile sets a new one), so "
            "that two blocks with the same contents list the same; a damaged "
            "block is still reported on standard error and listed with its "
            "fault, but the exit code is 0 so that git shows the diff."));
    line.addArgument(QStringLiteral("BLOCK"),
                     QStringLiteral("Block file (\"-\" for standard input)."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the listing as one JSON document."));
    line.addOption(jsonOption);
    const QCommandLineOption textconvOption(
        QStringLiteral("textconv"),
        QStringLiteral("Leave out the path and the time stamp, and exit 0 on a damaged "
                       "block (for git's textconv)."));
    line.addOption(textconvOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    Listing listing;
    listing.path = line.argument(0);
    listing.textconv = line.isSet(textconvOption);
    if (listing.textconv && line.isSet(jsonOption))
        return usageError(QStringLiteral("dump"),
                          QStringLiteral("--json and --textconv cannot be combined"));
    const QString &path = listing.path;
    QByteArray block;
    QString error;
    if (!readBlockInput(path, &block, &error))
        return fail(error);
    const DumpListing dump = readDumpListing(block);
    if (line.isSet(jsonOption))
        return writeDumpJson(path, dump);

    if (block.isEmpty()) {
        if (!listing.textconv)
            printLine(field("block", path));
        printLine(field("size", QStringLiteral("0 bytes (empty block: 'initdat decompile' refuses "
                                               "it; a host's decompile deletes every data page)")));
        // Listed, but not passed: a truncated copy must not look like a block.
        const int failed = cli::fail(QStringLiteral("%1: %2").arg(path, dump.fault));
        return listing.textconv ? ExitOk : failed;
    }
    listHeader(listing, block.size(), dump.contents);
    listPages(dump.contents);
    if (dump.sound)
        listValues(dump);
    if (dump.fault.isEmpty())
        return ExitOk;
    printLine(QString());
    printLine(field("fault", dump.fault));
    const int failed = cli::fail(QStringLiteral("%1: %2").arg(path, dump.fault));
    return listing.textconv ? ExitOk : failed;
}
