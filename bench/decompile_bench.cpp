// Decompile of the blocks of generated projects of 1/8, 1/4, 1/2 and all of
// the largest case (128 pages assigning all 65,536 V bytes): the whole
// decompile through the real SQLite project store, and the reading and
// rendering of the block alone. Both should grow linearly with the project.
#include "block/blockreader.h"
#include "compiler/initdatblkcompiler.h"
#include "decompile/valueformatter.h"
#include "projectgenerator.h"

#include <errorshowlistwidget.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A project of `pageCount` generated pages and its compiled block.
struct CompiledProject {
    QTemporaryDir dir;
    QString path;
    QByteArray block;

    // Writes the project and compiles it once, leaving `path` and `block` set. On failure the run
    // is already marked skipped, so callers only return. The temporary directory lives as long as
    // the struct, which therefore must outlive every use of `path`.
    bool make(int pageCount, benchmark::State &state)
    {
        path = dir.path() + QStringLiteral("/bench.idp");
        if (!dir.isValid() || !projectgenerator::writeProject(path, pageCount)) {
            state.SkipWithError("could not write the project");
            return false;
        }
        ErrorShowListWidget errors;
        int errorCount = 0;
        int reserved = 0;
        if (!InitDatBlkCompiler::compilePrjInitDatBlock(path, block, &errors, errorCount,
                                                        reserved)) {
            state.SkipWithError(qPrintable(errors.messages().join(QLatin1Char('\n'))));
            return false;
        }
        return true;
    }
};

void BM_DecompileProject(benchmark::State &state)
{
    const int pageCount = int(state.range(0));
    CompiledProject project;
    if (!project.make(pageCount, state))
        return;
    for (auto _ : state) {
        if (!InitDatBlkCompiler::decompilePrjInitDatBlock(project.path, project.block)) {
            state.SkipWithError("decompile refused the block");
            return;
        }
    }
    state.counters["pages"] = pageCount;
    state.counters["blockBytes"] = project.block.size();
    // Giving the page count as N lets the `oN` fit over the four sizes (1/8 up to all pages) check
    // that the time grows linearly.
    state.SetComplexityN(pageCount);
}

// Reading the block and rendering every value as page text, without the store.
void BM_RenderBlock(benchmark::State &state)
{
    const int pageCount = int(state.range(0));
    CompiledProject project;
    if (!project.make(pageCount, state))
        return;
    quint32 values = 0;
    for (auto _ : state) {
        blockreader::BlockContents contents;
        if (!blockreader::readBlock(project.block, &contents)) {
            state.SkipWithError(qPrintable(contents.fault));
            return;
        }
        QMap<unsigned int, QString> texts;
        CoveredSet covered;
        // The value descriptors start `descriptorOffset` bytes into the inflated section. Their
        // length is passed as the rest of the section after that offset.
        const auto *image = reinterpret_cast<const uchar *>(contents.image.constData());
        const auto *stream = reinterpret_cast<const uchar *>(contents.section.constData()) +
                             contents.descriptorOffset;
        // Any nonzero result from `reConverData` counts as a failed render.
        if (reConverData(image, contents.image.size(), int(contents.valueCount), stream,
                         contents.section.size() - contents.descriptorOffset, &texts,
                         &covered) != 0) {
            state.SkipWithError("invalid descriptor");
            return;
        }
        benchmark::DoNotOptimize(texts.size());
        // Kept from the last iteration only to report it as a counter after timing.
        values = contents.valueCount;
    }
    state.counters["pages"] = pageCount;
    state.counters["values"] = values;
    state.SetComplexityN(pageCount);
}

BENCHMARK(BM_DecompileProject)
    ->Arg(projectgenerator::fullPageCount / 8)
    ->Arg(projectgenerator::fullPageCount / 4)
    ->Arg(projectgenerator::fullPageCount / 2)
    ->Arg(projectgenerator::fullPageCount)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Complexity(benchmark::oN);

BENCHMARK(BM_RenderBlock)
    ->Arg(projectgenerator::fullPageCount / 8)
    ->Arg(projectgenerator::fullPageCount / 4)
    ->Arg(projectgenerator::fullPageCount / 2)
    ->Arg(projectgenerator::fullPageCount)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
