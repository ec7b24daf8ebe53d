// The memory map of the largest generated project (128 pages, every byte of
// a 65,536-byte V memory) against one compile of it, both through the
// command-line host, so that each includes starting the process and reading
// the project: "initdat compile" and "initdat map" as text, JSON and HTML.
// The work happens in the child process, so the times are wall-clock times.
#include "projectgenerator.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct LargestProject {
    QTemporaryDir dir;
    QString path;
    bool ok = false;

    LargestProject()
    {
        path = dir.path() + QStringLiteral("/largest.idp");
        ok = dir.isValid() && projectgenerator::writeProject(path, projectgenerator::fullPageCount);
    }
};

LargestProject &largest()
{
    static LargestProject project;
    return project;
}

// Runs the host; false with the reason in `error` when it fails.
bool runHost(const QStringList &arguments, QByteArray *out, QString *error)
{
    QProcess process;
    process.start(QStringLiteral(INITDAT_CLI_PATH), arguments);
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    *out = process.readAllStandardOutput();
    return true;
}

void runCase(benchmark::State &state, const QStringList &extra, const char *mustContain)
{
    LargestProject &project = largest();
    if (!project.ok) {
        state.SkipWithError("could not write the project");
        return;
    }
    const QStringList arguments = QStringList{extra.first(), project.path} + extra.mid(1);
    QByteArray out;
    QString error;
    for (auto _ : state) {
        if (!runHost(arguments, &out, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    // The map must describe the whole V memory, not a part of it.
    if (!out.contains(mustContain))
        state.SkipWithError("the output does not describe the whole V memory");
    state.counters["outputBytes"] = double(out.size());
}

void BM_HostCompile(benchmark::State &state)
{
    QTemporaryDir dir;
    runCase(state, {QStringLiteral("compile"), QStringLiteral("-o"), dir.path() + "/b.blk"},
            "Block Size = 65536 (bytes), 0 errors.");
}

void BM_HostMapText(benchmark::State &state)
{
    runCase(state, {QStringLiteral("map")}, "65536 of 65536 bytes (100.00%)");
}

void BM_HostMapJson(benchmark::State &state)
{
    runCase(state, {QStringLiteral("map"), QStringLiteral("--json")}, "\"usedBytes\": 65536");
}

void BM_HostMapHtml(benchmark::State &state)
{
    QTemporaryDir dir;
    runCase(state, {QStringLiteral("map"), QStringLiteral("--html"), dir.path() + "/map.html"},
            "65536 of 65536 bytes (100.00%)");
}

BENCHMARK(BM_HostCompile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_HostMapText)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_HostMapJson)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_HostMapHtml)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
