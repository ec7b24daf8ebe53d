/*
 * Generates the text and symbols of the benchmark project and writes them through the project
 * store. pageText calls appendGroup eight times, once per 64-byte group, and each group's lines
 * cover one 64-byte span of the page. The last group of each page names its double word through a
 * global symbol, so symbols() must list every symbol any page uses, and writeProject stores them
 * before the pages. compileProject hands a stored project to the block compiler.
 */
#include "projectgenerator.h"

#include "compiler/initdatblkcompiler.h"

#include <prjproject.h>
#include <prjsymboloperator.h>
#include <prjtransaction.h>

namespace projectgenerator {
namespace {

constexpr int blockBytes = 64; // each group of lines below assigns 64 bytes
// 512 / 64 = 8 groups per page; appendGroup relies on this count to pick the last group.
constexpr int blocksPerPage = bytesPerPage / blockBytes;

QString bits(quint32 value, int width)
{
    return QString::number(value, 2).rightJustified(width, QLatin1Char('0'));
}

QString hex(quint32 value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

QString addressSymbol(int page)
{
    return QStringLiteral("Page%1Tail").arg(page);
}

// Lines that assign bytes base .. base + 63 with every width and literal
// form; `seed` varies the values so that no two groups read alike.
void appendGroup(QString &text, int page, int group, int base, quint32 seed)
{
    // The product wraps modulo 2^32, and every value in the group is cut from s, so each seed
    // gives a different set of literals.
    const quint32 s = seed * 2654435761u;
    text += QStringLiteral("// Group %1 of page %2: start values for station %3, axis %4, "
                           "recipe slot %5 and the operator panel defaults\n")
                .arg(group)
                .arg(page)
                .arg(s % 97)
                .arg(s % 7)
                .arg(s % 31);
    text += QStringLiteral(
                "// The values below are loaded once at power-up; change them here and not in the "
                "program, and keep the layout: status bytes first, then limits, scales and texts.\n"
                "//   revision %1, checked by the commissioning team, see the plant handbook "
                "chapter %2 for the meaning of every field of this group\n")
                .arg(s % 1000)
                .arg(s % 40);
    // Four bytes at base .. base + 3; the negative value is masked to 7 bits so it stays within a
    // signed byte.
    text += QStringLiteral("VB%1 16#%2, 2#%3, %4, -%5 // status bits, mode, counter preset\n")
                .arg(base)
                .arg(hex(s & 0xFF, 2))
                .arg(bits((s >> 8) & 0xFF, 8))
                .arg((s >> 16) & 0xFF)
                .arg((s >> 24) & 0x7F);
    // Four words, base + 4 .. base + 11; the negative word is masked to 15 bits to stay within a
    // signed word.
    text += QStringLiteral("VW%1 16#%2, %3, -%4, 2#%5 // limits: high, low, offset, enable mask\n")
                .arg(base + 4)
                .arg(hex(s & 0xFFFF, 4))
                .arg((s >> 3) & 0xFFFF)
                .arg((s >> 5) & 0x7FFF)
                .arg(bits((s >> 7) & 0xFFFF, 16));
    // Four double words, base + 12 .. base + 27, mixing real, hexadecimal and decimal forms.
    text += QStringLiteral("VD%1 %2.25, -1.5e%3, 16#%4, %5 // scale, bias, signature, serial\n")
                .arg(base + 12)
                .arg(s % 1000)
                .arg(s % 9)
                .arg(hex(s, 8))
                .arg(s >> 1);
    // Four double words, base + 28 .. base + 43, including both infinities.
    text += QStringLiteral("VD%1 -%2, 2#%3, INF, -INF // trim, flags, unbounded range\n")
                .arg(base + 28)
                .arg(s >> 2)
                .arg(bits(s ^ 0xA5A5A5A5u, 32));
    // Covers base + 44 .. base + 51, up to the next line's start; Level is the byte symbol that
    // symbols() defines.
    text +=
        QStringLiteral("VB%1 \"Ab$N$41\", 'xy', Level // label, code, fill level\n").arg(base + 44);
    text +=
        QStringLiteral("VW%1 'AB', %2 // unit text and decimals\n").arg(base + 52).arg(s % 60000);
    // The last group (group 7) writes its final address as the page's tail symbol, which symbols()
    // resolves to the same VD address, so the page still covers every byte.
    if (group == blocksPerPage - 1)
        text += addressSymbol(page);
    else
        text += QStringLiteral("VD%1").arg(base + 56);
    text += QStringLiteral(" 'ABCD', +%1 // tag text and checksum\n\n").arg(s >> 3);
}

} // namespace

QString pageText(int index)
{
    QString text;
    text.reserve(8500);
    text += QStringLiteral("// Initial values, page %1 of the benchmark project\n\n").arg(index);
    for (int group = 0; group < blocksPerPage; ++group) {
        // Page 2, group 3 starts at 2 * 512 + 3 * 64 = 1216.
        const int base = index * bytesPerPage + group * blockBytes;
        // Seeds run from 1 to 1024 across the largest project, so no two groups share one and none
        // is 0.
        appendGroup(text, index, group, base, quint32(index * blocksPerPage + group + 1));
    }
    return text;
}

QList<QPair<QString, QString>> symbols()
{
    QList<QPair<QString, QString>> list;
    list.append({QStringLiteral("Level"), QStringLiteral("16#7F")});
    for (int page = 0; page < fullPageCount; ++page) {
        // The base + 56 of the last group: for page 3, 3 * 512 + 7 * 64 + 56 = 2040.
        const int tail = page * bytesPerPage + (blocksPerPage - 1) * blockBytes + 56;
        // Every page of the largest project gets a symbol, even when writeProject stores fewer
        // pages.
        list.append({addressSymbol(page), QStringLiteral("VD%1").arg(tail)});
    }
    return list;
}

bool writeProject(const QString &projectPath, int pageCount)
{
    // The memory size given here is the 65,536 bytes that 128 pages of 512 bytes fill.
    if (!createPrjProject(projectPath, QStringLiteral("GENERIC"), QStringLiteral("65536")))
        return false;
    PrjStoreTransaction transaction(projectPath);
    if (!transaction.isActive())
        return false;
    // Symbols are stored before the pages that refer to them, all inside one transaction; an early
    // return skips the commit.
    for (const auto &symbol : symbols()) {
        if (!setPrjGlobalSymbol(projectPath, symbol.first, symbol.second))
            return false;
    }
    for (int page = 0; page < pageCount; ++page) {
        // Pages are named DATA1, DATA2 and so on, while pageText takes the 0-based index.
        if (!InitDatBlkCompiler::insertDatBlock(projectPath, QStringLiteral("DATA%1").arg(page + 1),
                                                pageText(page)))
            return false;
    }
    return transaction.commit();
}

bool compileProject(const QString &projectPath, QByteArray *block)
{
    int errorCount = 0;
    int reserved = 0;
    // The error count and the other out value are discarded; only the compiler's own result is
    // returned.
    return InitDatBlkCompiler::compilePrjInitDatBlock(projectPath, *block, nullptr, errorCount,
                                                      reserved);
}

} // namespace projectgenerator
