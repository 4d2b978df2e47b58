#include "Logging/LogStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A realistic entry: a trigger line or a few lines of script output.
LogEntry realisticEntry(int n)
{
    const bool script = n % 3 == 0;
    return LogEntry::make(script ? QStringLiteral("Shell Script") : QStringLiteral("Panic Mode"),
                          script ? QStringLiteral("/home/user/scripts/notify-me.sh") : QString(),
                          script ? QStringLiteral("Backup finished: 42 files, 3.1 MB\nno errors")
                                 : QStringLiteral("Triggered by Slap"),
                          false);
}

// What the trigger path pays: the append itself, the file being written on the store's own
// thread (writes coalesce while the loop runs; flushed outside the timing).
void BM_LogStoreAppendFull(benchmark::State &state)
{
    QTemporaryDir dir;
    LogStore store(dir.path());
    for (int i = 0; i < LogStore::maxEntries; ++i)
        store.append(realisticEntry(i));
    store.flush();
    int n = 0;
    for (auto _ : state)
        store.append(realisticEntry(n++));
    store.flush(); // after the timed loop
    state.counters["entries"] = double(store.entries().size());
}
BENCHMARK(BM_LogStoreAppendFull)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One append followed by its whole write (encode, write, fsync, rename): what every append
// cost on the main thread before the writes moved off it.
void BM_LogStoreAppendAndWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    LogStore store(dir.path());
    for (int i = 0; i < LogStore::maxEntries; ++i)
        store.append(realisticEntry(i));
    store.flush();
    int n = 0;
    for (auto _ : state) {
        store.append(realisticEntry(n++));
        store.flush();
    }
    state.counters["bytes_written_per_append"] = double(QFileInfo(store.fileURL()).size());
}
BENCHMARK(BM_LogStoreAppendAndWrite)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What every append would cost if the whole list were encoded again.
void BM_EncodeAll200Entries(benchmark::State &state)
{
    QList<LogEntry> entries;
    for (int i = 0; i < LogStore::maxEntries; ++i)
        entries.append(realisticEntry(i));
    for (auto _ : state) {
        QJsonArray array;
        for (const LogEntry &entry : entries)
            array.append(entry.toJson());
        benchmark::DoNotOptimize(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
}
BENCHMARK(BM_EncodeAll200Entries)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
