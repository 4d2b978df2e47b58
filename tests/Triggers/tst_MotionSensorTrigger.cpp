/*
 * Checks MotionSensorTrigger against a fake accelerometer and a clock moved by hand, so settling,
 * threshold, cooldown and logging need neither hardware nor real waiting. A typical test builds a
 * Fixture, settles the filter with 100 samples at rest and then hands in a knock. Samples go in by
 * two ways: handleSample() on the test's thread, which delivers an event at once, or the fake's
 * sink, the way of the reader, which queues a candidate that becomes an event only when the event
 * loop runs. Events, signals and captured log lines are then compared, so a LogCapture or spy must
 * be made before the step it watches.
 */
#include "Config/AppConfig.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/NotificationHub.h"
#include "Triggers/MotionSensorTrigger.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAccelerometer.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <limits>
#include <thread>

namespace {

// A fixed instant, so that timestamps of events can be compared exactly.
const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);

// A clock the test moves by hand.
struct ManualClock {
    QDateTime now = epoch;
    // The returned function holds this pointer and not a copy of the time, so advance() takes
    // effect at once. The clock must therefore stay in place and outlive whatever calls the
    // function.
    MotionSensorTrigger::Clock function()
    {
        return [this] { return now; };
    }
    // A negative value sets the clock back, which the gate tests use.
    void advance(qint64 ms) { now = now.addMSecs(ms); }
};

// The order of the members matters: the trigger uses config and clock by address and comes after
// them, so it is destroyed before them. The subscription comes last and goes first. The callback
// holds this, so a Fixture must not be copied or moved.
struct Fixture {
    AppConfig config;
    std::shared_ptr<FakeAccelerometer> accelerometer = std::make_shared<FakeAccelerometer>();
    ManualClock clock;
    std::unique_ptr<MotionSensorTrigger> trigger;
    QList<TriggerEvent> events;
    Subscription subscription;

    Fixture(double sensitivity = 0.2, double cooldown = 0.5)
    {
        config.setSensitivity(sensitivity);
        config.setSlapCooldown(cooldown);
        trigger = std::make_unique<MotionSensorTrigger>(&config, accelerometer);
        // Set before the first sample, so that event times and the cooldown follow the manual
        // clock from the start.
        trigger->setClock(clock.function());
        subscription = trigger->eventStream().subscribe(
            trigger.get(), [this](const TriggerEvent &e) { events << e; });
    }

    // The settling samples at rest, so the filter sits at 0 and the next one can fire.
    void settle()
    {
        // Called again later in a test, the same 100 zeros bring the filter back close to 0: what
        // is left of its state shrinks by a tenth each time, to about 0.00003 of the former value.
        for (int i = 0; i < 100; ++i)
            trigger->handleSample(0, 0, 0);
    }
};

// The magnitude the filter gives for x after settling at 0: x − 0.1·x.
double firstMagnitude(double x)
{
    // Asks the real filter instead of multiplying by 0.9, so that the result has the same rounding
    // as in the trigger. The threshold test compares down to the last bit.
    HighPassFilter f(0.1);
    return std::abs(f.process(x));
}

QByteArray reportBytes(qint32 x, qint32 y, qint32 z, int length = 22)
{
    // Bytes outside the axes are filled with AA and not 0, so a parser that reads at a wrong
    // offset gives a wrong value instead of a harmless zero.
    QByteArray bytes(length, '\xAA');
    const qint32 values[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        // Made unsigned, so that shifting the bits of a negative value is plain. The axes start at
        // bytes 6, 10 and 14, lowest byte first; the check against length leaves out what a short
        // report has no room for.
        const quint32 v = quint32(values[axis]);
        for (int b = 0; b < 4 && 6 + axis * 4 + b < length; ++b)
            bytes[6 + axis * 4 + b] = char((v >> (8 * b)) & 0xFF);
    }
    return bytes;
}

} // namespace

// QTest runs the private slots one by one and feeds those with a _data twin one row at a time. A
// test makes its own objects, so neither filter state nor cooldown carries over to the next.
class MotionSensorTriggerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The filter returns the sample minus its running average, and the average moves a tenth of
    // the way each time. A steady 1 g thus gives 0.9, 0.81, 0.729 and so on. After reset() the
    // average is 0 but alpha is kept, so the series starts at 0.9 again.
    void filterRemovesGravityByTenthEachSample()
    {
        ThreeAxisHighPassFilter filter(0.1);
        double expected = 0.9;
        for (int i = 0; i < 101; ++i) {
            const double magnitude = filter.process(0, 0, 1);
            QVERIFY2(std::abs(magnitude - expected) <= 1e-12, qPrintable(QString::number(i)));
            expected *= 0.9;
        }
        filter.reset();
        QCOMPARE(filter.filterZ.previousEMA, 0.0);
        QCOMPARE(filter.filterZ.alpha, 0.1);
        QVERIFY(qFuzzyCompare(filter.process(0, 0, 1), 0.9));
    }

    void gate_data()
    {
        QTest::addColumn<double>("cooldown");
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<bool>("opens");
        QTest::newRow("exactly cooldown later") << 0.5 << qint64(500) << true;
        QTest::newRow("just before cooldown") << 0.5 << qint64(499) << false;
        // 0.3 has no exact binary form, so this row makes sure that rounding does not keep the
        // gate shut at exactly 300 ms.
        QTest::newRow("fractional cooldown exactly") << 0.3 << qint64(300) << true;
        QTest::newRow("cooldown 0, same instant") << 0.0 << qint64(0) << true;
        // With the clock set back the elapsed time is negative, which is less than any cooldown,
        // so the gate stays shut.
        QTest::newRow("clock set back") << 0.5 << qint64(-10'000) << false;
    }
    // The first call opens the gate and sets the time from which the cooldown counts; the second,
    // after the clock has moved, is the one under test.
    void gate()
    {
        QFETCH(double, cooldown);
        QFETCH(qint64, laterMs);
        QFETCH(bool, opens);
        ManualClock clock;
        TriggerDebounce gate(cooldown, clock.function());
        QVERIFY(gate.shouldFire()); // distant past
        clock.advance(laterMs);
        QCOMPARE(gate.shouldFire(), opens);
    }

    // The gate fires at 0, is refused at -60 s and at 499 ms, and fires at 500 ms. That works only
    // if a refused call leaves the stored time alone. Then the clock goes 1 ms back, where the
    // gate would be shut, and reset() opens it by forgetting the last firing.
    void gateAfterClockSetBackWaitsForLastPlusCooldown()
    {
        ManualClock clock;
        TriggerDebounce gate(0.5, clock.function());
        QVERIFY(gate.shouldFire());
        clock.advance(-60'000);
        QVERIFY(!gate.shouldFire());
        clock.advance(60'499);
        QVERIFY(!gate.shouldFire());
        clock.advance(1);
        QVERIFY(gate.shouldFire());
        clock.advance(-1);
        gate.reset();
        QVERIFY(gate.shouldFire());
    }

    void threshold_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("sensitivity");
        QTest::addColumn<bool>("fires");
        // The magnitude for 1.0, about 0.9. It serves as the sensitivity itself to test equality.
        const double m = firstMagnitude(1.0);
        QTest::newRow("equal does not fire") << 1.0 << m << false;
        // nextafter() gives the closest double below m, the smallest step by which the magnitude
        // can exceed the threshold.
        QTest::newRow("strictly greater fires") << 1.0 << std::nextafter(m, 0.0) << true;
        QTest::newRow("below") << 0.1 << 0.2 << false;
        QTest::newRow("negative axis counts by length") << -1.0 << 0.5 << true;
    }
    void threshold()
    {
        QFETCH(double, x);
        QFETCH(double, sensitivity);
        QFETCH(bool, fires);
        Fixture f(sensitivity);
        LogCapture log;
        f.settle();
        f.trigger->handleSample(x, 0, 0);
        QCOMPARE(f.events.size(), fires ? 1 : 0);
        // A sample at or below the threshold is not logged either, neither as a slap nor as
        // suppressed.
        QCOMPARE(log.messages("MotionSensor").size(), fires ? 1 : 0);
    }

    // The values stay far above the threshold of 0.2 g throughout, so only the settling rule can
    // keep them from firing. The samples are counted all the same.
    void settlingSamplesNeverFireButMoveTheFilter()
    {
        Fixture f;
        LogCapture log;
        f.trigger->handleSample(5, 5, 5);
        QVERIFY(f.trigger->filter().filterX.previousEMA != 0.0);
        // The sign changes with each sample, which keeps the average from catching up. The 100th
        // is -5, so the 101st at 5 is a large step.
        for (int i = 2; i <= 100; ++i)
            f.trigger->handleSample(i % 2 ? 5 : -5, 0, 0);
        QCOMPARE(f.trigger->sampleCount(), 100);
        QVERIFY(f.events.isEmpty());
        QVERIFY(log.messages("MotionSensor").isEmpty());
        f.trigger->handleSample(5, 0, 0); // the 101st can fire
        QCOMPARE(f.events.size(), 1);
    }

    // The samples lie 10 ms apart, so the fiftieth comes at 490 ms, still inside the cooldown of
    // 500 ms. One detection and 49 suppressed samples make 50 log lines. The first magnitude is
    // 2.0 less a tenth, 1.8.
    void sustainedShakeFiresOnceThenLogsEachSuppressedSample()
    {
        Fixture f(0.2, 0.5);
        LogCapture log;
        f.settle();
        // ±2 g on x every 10 ms: every sample stays far above the threshold.
        for (int i = 0; i < 50; ++i) {
            f.trigger->handleSample(i % 2 ? -2.0 : 2.0, 0, 0);
            f.clock.advance(10);
        }
        QCOMPARE(f.events.size(), 1);
        const QStringList lines = log.messages("MotionSensor");
        QCOMPARE(lines.size(), 50);
        QVERIFY(lines[0].startsWith("Slap detected — magnitude: 1.800g"));
        for (int i = 1; i < 50; ++i)
            QVERIFY2(lines[i].startsWith("Slap suppressed by cooldown (magnitude: "),
                     qPrintable(lines[i]));
        // Suppressed samples are logged at debug level, unlike the detection itself, which is an
        // info line.
        QCOMPARE(log.lines()[1].type, QtDebugMsg);
        // 500 ms after the event the gate opens again.
        f.trigger->handleSample(2.0, 0, 0);
        QCOMPARE(f.events.size(), 2);
    }

    // A slap rising over a few samples fires on the first one above the threshold; its
    // stronger samples inside the cooldown raise its peak, a weaker one does not, and after
    // the cooldown a new slap starts its own.
    void aSlapsPeakRisesInsideItsCooldown()
    {
        Fixture f(0.2, 0.5);
        QSignalSpy peaks(f.trigger.get(), &MotionSensorTrigger::slapPeakRose);
        f.settle();
        f.trigger->handleSample(0.3, 0, 0);
        QCOMPARE(f.events.size(), 1);
        QCOMPARE(f.events[0].metadata.value("magnitude"), "0.270");
        // The magnitudes are about 0.78, 0.43, 0.93 and 0.24. After the 0.27 of the event only the
        // first and third are new highs, so the peak rises twice more.
        for (const double x : {0.9, 0.6, 1.2, 0.0}) {
            f.clock.advance(10);
            f.trigger->handleSample(x, 0, 0);
        }
        QCOMPARE(f.events.size(), 1);
        // At the event, then at 0.9 and at 1.2 only.
        QCOMPARE(peaks.size(), 3);
        QList<double> values;
        for (const QList<QVariant> &peak : std::as_const(peaks)) {
            // The signal carries the time of the event it belongs to and not that of the stronger
            // sample, so a receiver can tell which slap has grown.
            QCOMPARE(peak[0].toDateTime(), epoch);
            values << peak[1].toDouble();
        }
        QCOMPARE(values[0], firstMagnitude(0.3));
        QVERIFY(values[0] < values[1] && values[1] < values[2]);
        f.clock.advance(500);
        f.trigger->handleSample(3.0, 0, 0);
        QCOMPARE(f.events.size(), 2);
        QCOMPARE(peaks.size(), 4);
        // Four steps of 10 ms and one of 500 ms: the new slap has its own time, 540 ms after the
        // first.
        QCOMPARE(peaks[3][0].toDateTime(), epoch.addMSecs(540));
    }

    // Under a measuring floor a slap softer than the sensitivity fires; lifted, such a slap
    // does not, also one the reader found while the floor was still set.
    void measuringFloorDetectsSofterSlapsUntilLifted()
    {
        // A sample of 0.3 measures 0.27 g, which lies between the floor of 0.1 and the sensitivity
        // of 0.5. The cooldown is 0, so it cannot be the reason for a missing event.
        Fixture f(0.5, 0.0);
        f.trigger->start();
        f.settle();
        f.trigger->handleSample(0.3, 0, 0);
        QCOMPARE(f.events.size(), 0);
        f.trigger->setMeasuringFloor(0.1);
        f.settle();
        f.trigger->handleSample(0.3, 0, 0);
        QCOMPARE(f.events.size(), 1);
        QCOMPARE(f.events[0].metadata.value("magnitude"), "0.270");
        f.settle();
        // Goes in through the sink, so the candidate is found under the floor but waits in the
        // event queue. The floor is lifted before the queue runs, so the candidate must be held
        // against the sensitivity again on delivery.
        QVERIFY(f.accelerometer->withSink([](AccelerometerSink &sink) { sink.sample(0.3, 0, 0); }));
        f.trigger->setMeasuringFloor(std::nullopt);
        QCoreApplication::processEvents();
        QCOMPARE(f.events.size(), 1);
        f.settle();
        f.trigger->handleSample(0.3, 0, 0);
        QCOMPARE(f.events.size(), 1);
        f.trigger->stop();
    }

    // The clock does not move at all: zero elapsed time already meets a cooldown of zero. The
    // changing sign keeps each sample well above the threshold.
    void cooldownZeroFiresOnEverySampleAboveThreshold()
    {
        Fixture f(0.2, 0.0);
        f.settle();
        for (int i = 0; i < 10; ++i)
            f.trigger->handleSample(i % 2 ? -2.0 : 2.0, 0, 0);
        QCOMPARE(f.events.size(), 10);
    }

    // The first sample measures 1.8 g, below the sensitivity of 3. With 0.2 the next one fires.
    // After 100 ms the cooldown of 10 s refuses a third, and shortening it to 0.1 s lets the
    // fourth through at the same instant. So both settings are read when a sample is judged and
    // not stored at the start.
    void liveSettingChanges()
    {
        Fixture f(0.2, 10.0);
        f.settle();
        f.config.setSensitivity(3.0);
        f.trigger->handleSample(2.0, 0, 0);
        QCOMPARE(f.events.size(), 0); // sensitivity read at this sample
        f.config.setSensitivity(0.2);
        f.trigger->handleSample(-2.0, 0, 0);
        QCOMPARE(f.events.size(), 1);
        f.clock.advance(100);
        f.trigger->handleSample(2.0, 0, 0);
        QCOMPARE(f.events.size(), 1); // 10 s cooldown
        f.config.setSlapCooldown(0.1);
        f.trigger->handleSample(-2.0, 0, 0);
        QCOMPARE(f.events.size(), 2); // the new cooldown applies to this candidate
    }

    void eventCarriesMagnitudeAndExactLogLine()
    {
        Fixture f(0.25, 0.5);
        LogCapture log;
        f.settle();
        f.trigger->handleSample(0, 0, 2.0);
        QCOMPARE(f.events.size(), 1);
        const TriggerEvent &e = f.events[0];
        QCOMPARE(e.type, TriggerType::slap);
        QCOMPARE(e.timestamp, epoch);
        QCOMPARE(e.metadata.keys(), QStringList{"magnitude"});
        // The magnitude is passed on as text with three decimals; in the log line below, the
        // threshold has six.
        QCOMPARE(e.metadata.value("magnitude"), "1.800");
        QCOMPARE(log.messages("MotionSensor"),
                 QStringList{"Slap detected — magnitude: 1.800g (threshold: 0.250000g)"});
        QCOMPARE(log.lines()[0].type, QtInfoMsg);

        // The average stands at 0.2 after the first sample and moves to 0.08, so this one measures
        // 1.08 g. The expected text is worked out from the filter's state after the sample.
        f.trigger->handleSample(0, 0, -1.0);
        QCOMPARE(log.messages("MotionSensor").last(),
                 QString("Slap suppressed by cooldown (magnitude: %1g)")
                     .arg(QString::asprintf("%.3f", firstMagnitudeAfter(f))));
    }

    void parseReport_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::newRow("one g, minus one g, zero")
            << reportBytes(65536, -65536, 0) << true << 1.0 << -1.0 << 0.0;
        // INT32_MIN gives exactly -32768 g, the largest size an axis can have, and tests that the
        // sign is kept.
        QTest::newRow("extremes") << reportBytes(INT32_MAX, INT32_MIN, 32768) << true
                                  << INT32_MAX / 65536.0 << -32768.0 << 0.5;
        QTest::newRow("longer report reads the same fields")
            << reportBytes(131072, 0, -32768, 64) << true << 2.0 << 0.0 << -0.5;
        // The axes end with byte 17 and would fit into 21 bytes. The report is refused all the
        // same, since the length rule is for the whole report.
        QTest::newRow("21 bytes") << reportBytes(65536, 0, 0, 21) << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("empty") << QByteArray() << false << 0.0 << 0.0 << 0.0;
    }
    void parseReport()
    {
        QFETCH(QByteArray, report);
        QFETCH(bool, parsed);
        double x = 0, y = 0, z = 0;
        QCOMPARE(MotionSensorTrigger::parseReport(
                     reinterpret_cast<const unsigned char *>(report.constData()), report.size(), &x,
                     &y, &z),
                 parsed);
        // The outputs are compared only after a success; for a refused report the test asks
        // nothing of them.
        if (parsed) {
            QTEST(x, "x");
            QTEST(y, "y");
            QTEST(z, "z");
        }
    }

    // The first part feeds noise of random length to the parser and counts allocations; the second
    // sends known axes through the sink and counts how many become samples.
    void randomReportsNeverCrashNorAllocateWhenDropped()
    {
        Fixture f;
        f.trigger->start();
        // The fixed seed gives the same sequence on each run, so a failure can be repeated.
        QRandomGenerator random(20261218);
        unsigned char bytes[64];
        long accepted = 0;
        long droppedAllocations = 0;
        for (int i = 0; i < 20000; ++i) {
            // The upper bound is not included: lengths run from 0 to 64, which is the size of the
            // buffer.
            const int length = int(random.bounded(65));
            for (int b = 0; b < length; ++b)
                bytes[b] = static_cast<unsigned char>(random.bounded(256));
            // The same buffer, as the reader reuses it; the tail past length is stale.
            double x, y, z;
            // Read right after the call under test, before a QCOMPARE could add allocations of its
            // own.
            const AllocationCounter parsing;
            const bool ok = MotionSensorTrigger::parseReport(bytes, length, &x, &y, &z);
            const long parseAllocations = parsing.count();
            QCOMPARE(ok, length >= 22);
            QCOMPARE(parseAllocations, 0);
            if (!ok) {
                const AllocationCounter dropping;
                // Reached only with a report that is too short. The null context checks that such
                // a report is dropped before the context is used.
                MotionSensorTrigger::handleReport(nullptr, bytes, length);
                droppedAllocations += dropping.count();
            } else {
                ++accepted;
                QVERIFY(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
                // The largest raw size, 2 to the power of 31, divided by 65536 is 32768, so no
                // input can give more.
                QVERIFY(std::abs(x) <= 32768 && std::abs(y) <= 32768 && std::abs(z) <= 32768);
            }
        }
        QCOMPARE(droppedAllocations, 0);
        QVERIFY(accepted > 0);
        // Reports of known values through the real reader context, random bytes around the
        // axes: one of 22 bytes or more whose axes are all within 64 g becomes one sample on
        // the main thread; a short one, or one with an axis beyond 64 g, becomes nothing.
        constexpr qint32 g = 65536;
        // Two values just past 64 g on either side and the two ends of the number range.
        const qint32 beyond[] = {65 * g, -65 * g, INT32_MAX, INT32_MIN};
        int posted = 0;
        QVERIFY(f.accelerometer->withSink([&](AccelerometerSink &sink) {
            for (int i = 0; i < 500; ++i) {
                // Four kinds take turns: 0 is in range, 1 has one axis beyond the bound, 2 is too
                // short, and 3 has one axis exactly on it.
                const int kind = i % 4;
                const int length =
                    kind == 2 ? int(random.bounded(22)) : 22 + int(random.bounded(43));
                // x runs from -1 g to 1 g in quarter steps, and z at 63 g lies close to the bound.
                // Which axis is replaced follows i % 3, so each one gets its turn.
                qint32 axes[3] = {(i % 9 - 4) * g / 4, -g, 63 * g};
                if (kind == 1)
                    axes[i % 3] = beyond[(i / 4) % 4];
                else if (kind == 3)
                    axes[i % 3] = (i / 4) % 2 ? 64 * g : -64 * g; // the bound itself is measurable
                // The noise goes in first and the axes are written over it, so the bytes around
                // them are random while the values are known.
                for (int b = 0; b < length; ++b)
                    bytes[b] = static_cast<unsigned char>(random.bounded(256));
                for (int axis = 0; axis < 3; ++axis)
                    for (int b = 0; b < 4 && 6 + axis * 4 + b < length; ++b)
                        bytes[6 + axis * 4 + b] =
                            static_cast<unsigned char>((quint32(axes[axis]) >> (8 * b)) & 0xFF);
                sink.report(bytes, length);
                posted += kind == 0 || kind == 3;
            }
        }));
        // Kinds 0 and 3 are half of the 500 reports. The filter was not settled before, so the
        // sample count below starts from 0.
        QCOMPARE(posted, 250);
        QTRY_COMPARE(f.trigger->sampleCount(), posted);
        f.trigger->stop();
    }

    // The zero-allocation checks here see only what the counter sees: Qt's containers
    // allocate through malloc and realloc, not operator new.
    void allocationCounterSeesQtAllocations()
    {
        const AllocationCounter appending;
        QList<int> list;
        for (int i = 0; i < 100; ++i)
            list.append(i);
        QVERIFY(appending.count() >= 1);

        const AllocationCounter string;
        const QString text(1000, QLatin1Char('x'));
        QVERIFY(string.count() >= 1);

        // The array is made before its counter, so only the growth during the loop is counted.
        QByteArray bytes;
        const AllocationCounter growing;
        for (int i = 0; i < 1000; ++i)
            bytes.append('x');
        QVERIFY(growing.count() >= 1);

        struct alignas(64) Line {
            char bytes[64];
        };
        const AllocationCounter aligned;
        Line *volatile line = new Line; // volatile: the pair may not be elided
        delete line;
        // Exactly 1: the aligned new is counted and the delete is not.
        QCOMPARE(aligned.count(), 1);
        QVERIFY(text.size() + list.size() + bytes.size() > 0);
    }

    // Covers the usual case, a machine at rest with a little noise. Samples under the threshold
    // make no event and no log text, so nothing is left to allocate for.
    void belowThresholdSampleAllocatesNothing()
    {
        Fixture f(0.2);
        for (int i = 0; i < 100; ++i)
            f.trigger->handleSample(0, 0, 1); // gravity settles out
        const AllocationCounter counter;
        for (int i = 0; i < 1000; ++i)
            f.trigger->handleSample(0.001 * (i % 3), 0.0, 1.0);
        // Taken before QCOMPARE, whose own work must not be counted.
        const long allocations = counter.count();
        QCOMPARE(allocations, 0);
    }

    // Such a value in the filter would do lasting harm: a NaN never leaves a running average, and
    // after 1e308 the rest samples would measure as huge slaps for thousands of samples.
    void implausibleSamplesAreDroppedBeforeTheFilter_data()
    {
        QTest::addColumn<double>("bad");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
        QTest::newRow("1e308") << 1e308;
        QTest::newRow("just past the bound") << MotionSensorTrigger::maxPlausibleG * 1.0001;
    }
    void implausibleSamplesAreDroppedBeforeTheFilter()
    {
        QFETCH(double, bad);
        Fixture f(0.2, 0.0);
        f.trigger->start();
        f.settle();
        // Made after start(), so its status lines are not among those counted below.
        LogCapture log;
        for (int axis = 0; axis < 3; ++axis) {
            // One bad axis is enough to drop the sample; the other two are at rest, so the bad one
            // is the only cause.
            double v[3] = {0, 0, 0};
            v[axis] = bad;
            f.trigger->handleSample(v[0], v[1], v[2]);
        }
        // Dropped samples are not counted; the 100 are those of settle().
        QCOMPARE(f.trigger->sampleCount(), 100);
        QCOMPARE(log.messages("MotionSensor").size(), 1); // said once, not per sample
        // At rest afterwards: no phantom slap; a real knock still fires.
        for (int i = 0; i < 200; ++i)
            f.trigger->handleSample(0, 0, 0);
        QVERIFY(f.events.isEmpty());
        f.trigger->handleSample(1.0, 0, 0);
        QCOMPARE(f.events.size(), 1);
        // The bound itself is a reading a sensor can make.
        f.trigger->handleSample(MotionSensorTrigger::maxPlausibleG, 0, 0);
        // 100 settling samples, 200 at rest, the knock and this one. None of the three dropped
        // samples is included.
        QCOMPARE(f.trigger->sampleCount(), 302);
        f.trigger->stop();
    }

    // Samples from a thread of their own, as the reader's: every one is filtered there, in
    // order.
    void readerFiltersEverySampleInOrder()
    {
        Fixture f;
        f.trigger->start();
        constexpr int total = 4096 * 3 + 17;
        // The values differ from one sample to the next, so a lost or swapped sample would change
        // the average.
        auto value = [](int i) { return 0.001 * (i % 997) - 0.3 * (i % 3); };
        std::thread reader([&] {
            f.accelerometer->withSink([&](AccelerometerSink &sink) {
                for (int i = 0; i < total; ++i)
                    sink.sample(value(i), -value(i), 0.5 * value(i));
            });
        });
        reader.join();
        // Read straight after join() with no event loop run in between, so the samples must have
        // been filtered on the thread that delivered them. The join also makes its writes visible
        // here.
        QCOMPARE(f.trigger->sampleCount(), total);
        // The filter state depends on every sample and their order.
        ThreeAxisHighPassFilter expected(MotionSensorTrigger::filterAlpha);
        for (int i = 0; i < total; ++i)
            expected.process(value(i), -value(i), 0.5 * value(i));
        QCOMPARE(f.trigger->filter().filterX.previousEMA, expected.filterX.previousEMA);
        QCOMPARE(f.trigger->filter().filterY.previousEMA, expected.filterY.previousEMA);
        QCOMPARE(f.trigger->filter().filterZ.previousEMA, expected.filterZ.previousEMA);
        f.trigger->stop();
    }

    // At rest the reader posts nothing to the main thread: no allocation, no wake-up. A knock
    // posts its candidate, and the main thread's cooldown makes it one event.
    void onlyACandidateReachesTheMainThread()
    {
        Fixture f(0.2, 10.0);
        f.trigger->start();
        // Starts at -1, so the check for 0 fails if the callback did not run at all.
        long allocations = -1;
        std::thread reader([&] {
            f.accelerometer->withSink([&](AccelerometerSink &sink) {
                const AllocationCounter counter;
                // The first samples measure far above 0.2 g, as the average has yet to reach 1 g,
                // but they fall into the settling time. By the end of that the rest has faded.
                for (int i = 0; i < 1000; ++i)
                    sink.sample(0, 0, 1);
                allocations = counter.count();
            });
        });
        reader.join();
        QCOMPARE(allocations, 0);
        QCOMPARE(f.trigger->sampleCount(), 1000);
        // Delivers whatever was queued; only after that does an empty list mean that nothing was
        // posted.
        QCoreApplication::processEvents();
        QVERIFY(f.events.isEmpty());
        std::thread knocker([&] {
            f.accelerometer->withSink([&](AccelerometerSink &sink) {
                for (int i = 0; i < 5; ++i)
                    sink.sample(2.0 * (i % 2 ? -1 : 1), 0, 1); // five candidates in a row
            });
        });
        knocker.join();
        QTRY_COMPARE(f.events.size(), 1);
        // Gives the other candidates time to be delivered, so that the second check sees them
        // refused. The manual clock stands still, so the cooldown of 10 s cannot run out.
        QTest::qWait(50);
        QCOMPARE(f.events.size(), 1); // the other four are inside the cooldown
        f.trigger->stop();
    }

    // Takes one trigger through start, a second start, stop, a second stop and a new start. The
    // fake's counters show that a repeated call neither opens nor closes the device again.
    void startOpensOnceAndRunsNamedReader()
    {
        Fixture f;
        LogCapture log;
        QSignalSpy active(f.trigger.get(), &TriggerSource::isActiveChanged);
        f.trigger->start();
        QVERIFY(f.trigger->isActive());
        QCOMPARE(active.size(), 1);
        const QStringList started = log.messages("MotionSensor");
        QCOMPARE(started.size(), 2);
        QCOMPARE(started[0], "Accelerometer access status (0=granted,1=denied,2=unknown): 0");
        QCOMPARE(started[1], "MotionSensorTrigger started via fake (/dev/fake0) — threshold: "
                             "0.200000g, cooldown: 0.500000s, devices: 1");
        QThread *reader = f.trigger->readerThread();
        QVERIFY(reader);
        QCOMPARE(reader->objectName(), "com.joltmate.hidThread");
        // Waited for, because start() returns without waiting for the new thread to reach read().
        QTRY_COMPARE(f.accelerometer->reads.load(), 1);

        log.clear();
        f.trigger->start();
        QCOMPARE(f.accelerometer->opens.load(), 1);
        QCOMPARE(f.trigger->readerThread(), reader);
        QVERIFY(log.messages("MotionSensor").isEmpty());
        QCOMPARE(f.trigger->statusDescription(), "fake (/dev/fake0)");

        f.trigger->stop();
        QVERIFY(!f.trigger->isActive());
        QVERIFY(!f.trigger->readerThread());
        QCOMPARE(f.accelerometer->closes.load(), 1);
        QCOMPARE(log.messages("MotionSensor"), QStringList{"MotionSensorTrigger stopped."});
        log.clear();
        f.trigger->stop();
        QVERIFY(log.messages("MotionSensor").isEmpty());
        QCOMPARE(f.accelerometer->closes.load(), 1);

        // A new start makes a new reader.
        f.trigger->start();
        QCOMPARE(f.accelerometer->opens.load(), 2);
        QTRY_COMPARE(f.accelerometer->reads.load(), 2);
        f.trigger->stop();
    }

    void stopWithoutStartDoesNothing()
    {
        Fixture f;
        LogCapture log;
        f.trigger->stop();
        // Looks at all categories, so that nothing at all is logged and not just nothing by the
        // trigger.
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(f.accelerometer->closes.load(), 0);
    }

    void stopBeforeReaderRunsStillEnds()
    {
        // The reader may not have reached read() yet: the interrupt must still hold.
        for (int i = 0; i < 20; ++i) {
            Fixture f;
            f.trigger->start();
            f.trigger->stop();
            QVERIFY(!f.trigger->readerThread());
        }
    }

    // The access and open states go in as numbers. Each row lists the log lines and the shorter
    // texts shown to the user, both in the order in which they must appear.
    void failures_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("openStatus");
        QTest::addColumn<QStringList>("errorLines");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<bool>("active");
        const QString denied = QString::fromUtf8(
            "Accelerometer access NOT granted. Requested access (granted now: false). If still not "
            "working, give your user read access to the accelerometer (install Joltmate's udev "
            "rule 70-joltmate-accelerometer.rules into /etc/udev/rules.d and log in again), "
            "then restart the app.");
        const QString deniedReason = "Grant read access to the accelerometer (install Joltmate's "
                                     "udev rule, then log in again), then restart.";
        const QString openLine =
            "Failed to open HID manager: -13. May need sudo or elevated privileges.";
        const QString openReason =
            "Cannot access accelerometer. The app may need elevated privileges (sudo).";
        const QString noneLine = "No accelerometer HID device found. A laptop with a built-in "
                                 "accelerometer (HID, IIO, evdev, HDAPS or applesmc) is required.";
        const QString noneReason =
            "No accelerometer found. A laptop with a built-in accelerometer is required.";
        using S = AccelerometerDevice::OpenResult::Status;
        QTest::newRow("no device")
            << 0 << int(S::noDevice) << QStringList{noneLine} << QStringList{noneReason} << false;
        QTest::newRow("cannot open")
            << 0 << int(S::openFailed) << QStringList{openLine} << QStringList{openReason} << false;
        // Being denied does not stop the attempt to open, so both messages appear, the one about
        // access first.
        QTest::newRow("denied then cannot open")
            << 1 << int(S::openFailed) << QStringList{denied, openLine}
            << QStringList{deniedReason, openReason} << false;
        QTest::newRow("held by another program")
            << 0 << int(S::inUse)
            << QStringList{QString::fromUtf8(GuidanceTexts::accelerometerInUseLog)}
            << QStringList{QString::fromUtf8(GuidanceTexts::accelerometerInUseReason)} << false;
        // An unknown state is treated like a denied one as far as the messages go, but the device
        // opens and the trigger ends up active.
        QTest::newRow("unknown access, opens all the same")
            << 2 << int(S::opened) << QStringList{denied} << QStringList{deniedReason} << true;
    }
    void failures()
    {
        QFETCH(int, access);
        QFETCH(int, openStatus);
        QFETCH(QStringList, errorLines);
        QFETCH(QStringList, reasons);
        QFETCH(bool, active);
        Fixture f;
        f.accelerometer->access = AccelerometerDevice::Access(access);
        using S = AccelerometerDevice::OpenResult::Status;
        f.accelerometer->result = openStatus == int(S::opened)     ? FakeAccelerometer::opened(1)
                                  : openStatus == int(S::noDevice) ? FakeAccelerometer::none()
                                                                   : FakeAccelerometer::failed(-13);
        // Sets the status once more, since failed() stands in for two of them: a device in use
        // gets its own status here.
        f.accelerometer->result.status = S(openStatus);
        LogCapture log;
        QSignalSpy notified(&NotificationHub::instance(),
                            &NotificationHub::motionSensorUnavailable);
        f.trigger->start();
        QStringList errors;
        for (const auto &line : log.lines())
            if (line.type == QtCriticalMsg)
                errors << line.message;
        QCOMPARE(errors, errorLines);
        QStringList posted;
        for (const auto &args : notified)
            posted << args.at(0).toString();
        QCOMPARE(posted, reasons);
        QCOMPARE(f.trigger->isActive(), active);
        // Access is asked for once unless it is already granted, which is state 0.
        QCOMPARE(f.accelerometer->requests.load(), access ? 1 : 0);
        QCOMPARE(f.trigger->readerThread() != nullptr, active);
        // Checked before stop(): with no device found, start() itself has already closed what it
        // opened for the search.
        if (openStatus == int(S::noDevice))
            QCOMPARE(f.accelerometer->closes.load(), 1);
        f.trigger->stop();
    }

    void candidatesQueuedBeforeStopAreDropped()
    {
        Fixture f(0.2, 0.0);
        f.trigger->start();
        f.settle();
        // A knock posted by the reader, still queued when detection is switched off.
        QVERIFY(f.accelerometer->withSink([](AccelerometerSink &sink) { sink.sample(1, 0, 0); }));
        f.trigger->stop();
        // Runs the queue after stop(), so the candidate is delivered to a trigger that is no
        // longer active and must ignore it.
        QCoreApplication::processEvents();
        QVERIFY(f.events.isEmpty());

        // Nor does it reach the next run, whose own samples settle afresh.
        f.trigger->start();
        QCoreApplication::processEvents();
        QVERIFY(f.events.isEmpty());
        QVERIFY(f.accelerometer->withSink([](AccelerometerSink &sink) { sink.sample(0, 0, 1); }));
        // The count starts anew with the second run. The sample of 1 g before it is part of the
        // settling and cannot fire.
        QCOMPARE(f.trigger->sampleCount(), 1);
        f.settle();
        QVERIFY(f.accelerometer->withSink([](AccelerometerSink &sink) { sink.sample(1, 0, 0); }));
        QTRY_COMPARE(f.events.size(), 1);
        f.trigger->stop();
    }

    void samplesAfterTriggerIsGoneAreDropped()
    {
        auto f = std::make_unique<Fixture>();
        f->trigger->start();
        // A second owner, so that the fake outlives the fixture that is destroyed below.
        auto accelerometer = f->accelerometer;
        QVERIFY(accelerometer->withSink([](AccelerometerSink &sink) { sink.sample(1, 1, 1); }));
        f->trigger->stop();
        f.reset();
        QCoreApplication::processEvents(); // must not touch the destroyed trigger
    }

private:
    // Valid only right after a sample with -1.0 on z, as that value is written into the formula.
    // The filter subtracts the average after updating it, so the state left behind is the one the
    // sample was measured with.
    static double firstMagnitudeAfter(Fixture &f)
    {
        // The filter state after the last sample tells what the next candidate measured.
        const auto &z = f.trigger->filter().filterZ;
        return std::abs(-1.0 - z.previousEMA);
    }
};

// Gives the tests a QCoreApplication without a display. The event loop is needed for the
// candidates that are posted to the main thread.
QTEST_GUILESS_MAIN(MotionSensorTriggerTest)
#include "tst_MotionSensorTrigger.moc"
