#include "Goal.h"
#include "Logging/LogStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <vector>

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

// The largest entry a script leaves: 16 KiB of output (the action's bound), in lines.
LogEntry fullEntry(int n)
{
    QString output;
    output.reserve(16 * 1024);
    for (int line = 0; output.size() < 16 * 1024 - 80; ++line)
        output += QStringLiteral("%1: rsync: sent 1234 bytes  received 56 bytes  total size 7890\n")
                      .arg(line);
    output.resize(16 * 1024, QLatin1Char('.'));
    return LogEntry::make(QStringLiteral("Shell Script"),
                          QStringLiteral("/home/user/scripts/backup.sh"),
                          QString::number(n) + QLatin1Char(' ') + output, false);
}

using MakeEntry = LogEntry (*)(int);
MakeEntry makerFor(const benchmark::State &state)
{
    return state.range(0) ? fullEntry : realisticEntry;
}

void fill(LogStore &store, MakeEntry make)
{
    for (int i = 0; i < LogStore::maxEntries; ++i)
        store.append(make(i));
    store.flush();
}

// What the trigger path pays on its own thread: the append (one entry encoded). The file is
// written on the store's thread once per burst, outside this thread's time.
void BM_LogStoreAppendFull(benchmark::State &state)
{
    QTemporaryDir dir;
    LogStore store(dir.path());
    const MakeEntry make = makerFor(state);
    fill(store, make);
    std::vector<LogEntry> entries;
    for (int i = 0; i < 1000; ++i)
        entries.push_back(make(i));
    size_t n = 0;
    for (auto _ : state)
        store.append(entries[n++ % entries.size()]);
    store.flush(); // after the timed loop
    state.counters["file_writes"] = double(store.completedWrites());
}
BENCHMARK(BM_LogStoreAppendFull)
    ->ArgName("16KiB")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One append followed by its write (the file written into the spare, synced, swapped in): what
// a burst costs the store's thread, and what every append cost before writes coalesced.
void BM_LogStoreAppendAndWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    LogStore store(dir.path());
    const MakeEntry make = makerFor(state);
    fill(store, make);
    int n = 0;
    for (auto _ : state) {
        store.append(make(n++));
        store.flush();
    }
    state.counters["bytes_written_per_append"] = double(QFileInfo(store.fileURL()).size());
}
BENCHMARK(BM_LogStoreAppendAndWrite)
    ->ArgName("16KiB")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// What every append would cost if the whole list were encoded again.
void BM_EncodeAll200Entries(benchmark::State &state)
{
    QList<LogEntry> entries;
    for (int i = 0; i < LogStore::maxEntries; ++i)
        entries.append(makerFor(state)(i));
    for (auto _ : state) {
        QJsonArray array;
        for (const LogEntry &entry : entries)
            array.append(entry.toJson());
        benchmark::DoNotOptimize(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
}
BENCHMARK(BM_EncodeAll200Entries)->ArgName("16KiB")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

double nowMs(clockid_t clock)
{
    timespec t = {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

// The goal figures at 200 entries of 16 KiB: a trigger's append, timed one by one on the
// caller's thread (wall and CPU), with triggers 2 ms apart as a busy burst would have them;
// then the whole process's CPU per trigger over the same stream, the store's writes
// included; then the burst write on its own.
void goals()
{
    QTemporaryDir dir;
    LogStore store(dir.path());
    fill(store, fullEntry);
    std::vector<LogEntry> entries;
    for (int i = 0; i < 500; ++i)
        entries.push_back(fullEntry(i));

    std::vector<double> wall, cpu;
    const quint64 writesBefore = store.completedWrites();
    const double processStart = nowMs(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = nowMs(CLOCK_THREAD_CPUTIME_ID);
    const double wallStart = nowMs(CLOCK_MONOTONIC);
    for (const LogEntry &entry : entries) {
        const double w = nowMs(CLOCK_MONOTONIC);
        const double c = nowMs(CLOCK_THREAD_CPUTIME_ID);
        store.append(entry);
        cpu.push_back(nowMs(CLOCK_THREAD_CPUTIME_ID) - c);
        wall.push_back(nowMs(CLOCK_MONOTONIC) - w);
        const double until = nowMs(CLOCK_MONOTONIC) + 2.0;
        while (nowMs(CLOCK_MONOTONIC) < until)
            ; // a busy wait keeps the scheduler out of the figures
    }
    store.flush();
    const double streamMs = nowMs(CLOCK_MONOTONIC) - wallStart;
    // This thread's CPU holds the busy waits: the rest of the process is the store's thread.
    const double othersCpu = (nowMs(CLOCK_PROCESS_CPUTIME_ID) - processStart) -
                             (nowMs(CLOCK_THREAD_CPUTIME_ID) - threadStart);
    const double appendCpu = std::accumulate(cpu.begin(), cpu.end(), 0.0);
    const quint64 bursts = store.completedWrites() - writesBefore;

    // Lone triggers: each append written on its own. The store's thread is the process's CPU
    // less this thread's; the file is laid out afresh now and then (when the room in front of
    // the array runs out), which the p99 shows.
    std::vector<double> burstWall, burstCpu, burstCallerCpu;
    for (int i = 0; i < 100; ++i) {
        const double w = nowMs(CLOCK_MONOTONIC);
        const double c = nowMs(CLOCK_PROCESS_CPUTIME_ID);
        const double t = nowMs(CLOCK_THREAD_CPUTIME_ID);
        store.append(entries[size_t(i)]);
        store.flush();
        burstCallerCpu.push_back(nowMs(CLOCK_THREAD_CPUTIME_ID) - t);
        burstCpu.push_back(nowMs(CLOCK_PROCESS_CPUTIME_ID) - c);
        burstWall.push_back(nowMs(CLOCK_MONOTONIC) - w);
    }

    std::printf("log at 200 x 16 KiB: %zu triggers 2 ms apart in %.0f ms, written in %llu "
                "burst(s) (delay %lld ms)\n",
                entries.size(), streamMs, static_cast<unsigned long long>(bursts),
                static_cast<long long>(LogFileWriter::defaultDelay.count()));
    std::printf("  append on the trigger's thread: wall p50 %.3f ms p99 %.3f ms, CPU p50 %.3f ms "
                "p99 %.3f ms\n",
                percentile(wall, 0.5), percentile(wall, 0.99), percentile(cpu, 0.5),
                percentile(cpu, 0.99));
    std::printf("  the store's thread over the stream (burst writes): %.3f ms CPU per trigger\n",
                othersCpu / double(entries.size()));
    std::printf("  a lone trigger (append + flush: the whole file written into the spare, synced, "
                "swapped in, folder synced): wall p50 %.2f ms p99 %.2f ms, CPU p50 %.3f ms p99 "
                "%.3f ms, of which the trigger's thread p50 %.3f ms (%lld bytes)\n",
                percentile(burstWall, 0.5), percentile(burstWall, 0.99), percentile(burstCpu, 0.5),
                percentile(burstCpu, 0.99), percentile(burstCallerCpu, 0.5),
                static_cast<long long>(QFileInfo(store.fileURL()).size()));
    // The image a large log is written from asks for huge pages; whether it got them decides
    // much of the direct write's cost (about 0.05 ms with them, 0.15 ms without).
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("AnonHugePages:") || line.startsWith("Rss:"))
                std::printf("  process %s\n", line.simplified().constData());
        }
    }
    printGoal("log append per trigger at 200 x 16 KiB, wall p99", percentile(wall, 0.99), "ms",
              1.0);
    printGoal("log append per trigger at 200 x 16 KiB, CPU p99", percentile(cpu, 0.99), "ms", 0.3);
    printGoal("log per trigger at 200 x 16 KiB in a burst, whole process CPU",
              (appendCpu + othersCpu) / double(entries.size()), "ms", 0.3);
    // A trigger with none other within the delay pays the whole file's write on its own.
    printGoal("log per lone trigger at 200 x 16 KiB (its own burst write), whole process CPU, p50",
              percentile(burstCpu, 0.5), "ms", 0.3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    goals();
    return 0;
}
