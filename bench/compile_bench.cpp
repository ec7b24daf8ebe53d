// Compile of generated projects of 1/8, 1/4, 1/2 and all of the largest case
// (128 pages assigning all 65,536 V bytes, about one megabyte of text),
// through the real SQLite project store.
#include "compiler/initdatblkcompiler.h"
#include "projectgenerator.h"

#include <errorshowlistwidget.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Writes a generated project of `state.range(0)` pages once into a temporary directory, then times
// only the compile of that same file. A failure in setup skips the run with a message rather than
// timing nothing.
void BM_CompileProject(benchmark::State &state)
{
    const int pageCount = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bench.idp");
    if (!dir.isValid() || !projectgenerator::writeProject(path, pageCount)) {
        state.SkipWithError("could not write the project");
        return;
    }
    QByteArray block;
    // Each iteration gets a fresh error list and counters, so no messages carry over between
    // compiles. The first failed compile ends the run with the messages it collected.
    for (auto _ : state) {
        ErrorShowListWidget errors;
        int errorCount = 0;
        int reserved = 0;
        if (!InitDatBlkCompiler::compilePrjInitDatBlock(path, block, &errors, errorCount,
                                                        reserved)) {
            state.SkipWithError(qPrintable(errors.messages().join(QLatin1Char('\n'))));
            return;
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["pages"] = pageCount;
    state.counters["blockBytes"] = block.size();
    // The throughput figure rests on the UTF-8 size of every page text. That size is recomputed
    // from the generator after timing, so it adds no cost inside the loop.
    qint64 textBytes = 0;
    for (int page = 0; page < pageCount; ++page)
        textBytes += projectgenerator::pageText(page).toUtf8().size();
    state.counters["textBytes"] = double(textBytes);
    state.SetBytesProcessed(state.iterations() * textBytes);
}

BENCHMARK(BM_CompileProject)
    ->Arg(projectgenerator::fullPageCount / 8)
    ->Arg(projectgenerator::fullPageCount / 4)
    ->Arg(projectgenerator::fullPageCount / 2)
    ->Arg(projectgenerator::fullPageCount)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
