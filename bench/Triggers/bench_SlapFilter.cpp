// Cost per sample of the slap path below the threshold: the three-axis filter, and the
// whole main-thread handler (filter, settling count, threshold). Reports the heap
// allocations per sample, which must be 0.
#include "Config/AppConfig.h"
#include "Platform/AccelerometerDevice.h"
#include "Triggers/MotionSensorTrigger.h"
#include "support/AllocationCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

class IdleAccelerometer : public AccelerometerDevice {
public:
    Access checkAccess() override { return Access::granted; }
    bool requestAccess() override { return false; }
    OpenResult open() override { return {}; }
    void read(AccelerometerSink &) override {}
    void interrupt() override {}
    void close() override {}
};

// A device at rest with a little noise: never above the threshold.
double noise(std::size_t i)
{
    return 0.001 * double(int(i * 2654435761u % 7) - 3);
}

void BM_ThreeAxisFilter(benchmark::State &state)
{
    ThreeAxisHighPassFilter filter(0.1);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.process(noise(i), noise(i + 1), 1.0 + noise(i + 2)));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThreeAxisFilter);

void BM_HandleSampleBelowThreshold(benchmark::State &state)
{
    AppConfig config;
    config.setSensitivity(0.2);
    MotionSensorTrigger trigger(&config, std::make_shared<IdleAccelerometer>());
    for (int i = 0; i < 200; ++i)
        trigger.handleSample(0, 0, 1); // past the settling samples
    std::size_t i = 0;
    const AllocationCounter counter;
    for (auto _ : state) {
        trigger.handleSample(noise(i), noise(i + 1), 1.0 + noise(i + 2));
        ++i;
    }
    const long allocations = counter.count();
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_sample"] =
        benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["allocs"] = benchmark::Counter(double(allocations));
}
BENCHMARK(BM_HandleSampleBelowThreshold);

} // namespace

int main(int argc, char **argv)
{
    // Settings go to a scratch folder, never the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
    QCoreApplication app(argc, argv);
    // A count of 0 means something only if the counter sees Qt's own allocations.
    {
        const AllocationCounter counter;
        QList<int> list;
        list.append(1);
        if (counter.count() < 1) {
            std::fprintf(stderr, "the allocation counter does not see a QList append\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
