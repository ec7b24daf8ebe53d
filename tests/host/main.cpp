// A host program built against the installed library, through its CMake
// package or its pkg-config file. It calls the library as the IDE or an
// editor would, without the command-line host:
//   host PROJECT             compiles the project and prints the compile's messages
//   host map PATH            the memory map of a project or block: one summary line
//   host export PROJECT DIR  writes the project's exported form into DIR
#include <compiler/initdatblkcompiler.h>
#include <workflows/exchange/exportwriter.h>
#include <workflows/exchange/projectexport.h>
#include <workflows/map/mapsource.h>
#include <workflows/map/memorymap.h>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <cstdio>

namespace {

int compileProject(const QString &projectPath)
{
    ErrorShowListWidget errors;
    QByteArray block;
    int errorCount = 0;
    int reserved = 0;
    const bool ok = InitDatBlkCompiler::compilePrjInitDatBlock(projectPath, block, &errors,
                                                               errorCount, reserved);
    for (const QString &message : errors.messages())
        std::puts(qPrintable(message));
    return ok ? 0 : 1;
}

int printMap(const QString &path)
{
    initdat::MemoryMap map;
    initdat::MapFailure failure;
    if (!initdat::mapFromPath(path, &map, &failure)) {
        std::fprintf(stderr, "host: %s\n", qPrintable(failure.reason));
        return 1;
    }
    const QVector<initdat::MapRange> used = initdat::usedRanges(map);
    const QVector<initdat::MapRange> free = initdat::freeRanges(map, used);
    const initdat::MapSummary summary = initdat::summarize(map, used, free);
    std::printf("%d of %d bytes used (%s%%), %d values, %d used ranges\n", summary.usedBytes,
                summary.extent, qPrintable(initdat::percentText(summary.usedBytes, summary.extent)),
                summary.valueCount, int(used.size()));
    return 0;
}

int exportProject(const QString &projectPath, const QString &directory)
{
    initdat::ExportedProject project;
    QStringList warnings;
    QString error;
    if (!initdat::readProjectForExport(projectPath, &project, &warnings, &error) ||
        !initdat::writeExportDirectory(directory, initdat::exportedFiles(project), projectPath,
                                       &error)) {
        std::fprintf(stderr, "host: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
    const auto arg = [argv](int i) { return QString::fromLocal8Bit(argv[i]); };
    if (argc == 2)
        return compileProject(arg(1));
    if (argc == 3 && arg(1) == QLatin1String("map"))
        return printMap(arg(2));
    if (argc == 4 && arg(1) == QLatin1String("export"))
        return exportProject(arg(2), arg(3));
    return 2;
}
