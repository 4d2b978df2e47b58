#pragma once

#include "Core/TriggerSource.h"
#include "Platform/AccelerometerDevice.h"
#include "Triggers/HighPassFilter.h"
#include "Triggers/MagnitudeRing.h"
#include "Triggers/TriggerDebounce.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class AppConfig;
class QThread;

// The slap trigger source: reads the accelerometer on its own thread, and on the main
// thread turns samples into slap events through a high-pass filter, a threshold and a
// cooldown gate.
class MotionSensorTrigger : public TriggerSource {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Per start: what the reader thread posts samples with. A sample posted under an older
    // run than the trigger's current one is dropped on arrival.
    class ReportContext : public AccelerometerSink {
    public:
        ReportContext(MotionSensorTrigger *trigger, quint64 run) : m_trigger(trigger), m_run(run) {}
        void report(const unsigned char *bytes, std::ptrdiff_t length) override
        {
            handleReport(this, bytes, length);
        }
        void sample(double x, double y, double z) override;

    private:
        QPointer<MotionSensorTrigger> m_trigger;
        quint64 m_run;
    };

    static constexpr std::ptrdiff_t reportLength = 22;
    static constexpr double filterAlpha = 0.1;
    static constexpr std::int64_t settlingSamples = 100;

    MotionSensorTrigger(AppConfig *config, std::shared_ptr<AccelerometerDevice> accelerometer,
                        QObject *parent = nullptr);
    ~MotionSensorTrigger() override;

    QString id() const override { return QStringLiteral("motionSensor"); }
    QString name() const override { return QStringLiteral("Slap Detector"); }
    void start() override;
    void stop() override;

    // The three axes of one input report in g; false for a report shorter than 22 bytes.
    static bool parseReport(const unsigned char *report, std::ptrdiff_t length, double *x,
                            double *y, double *z);
    // Input-report callback, on the reader thread: parses one report and posts its sample
    // to the main thread. A missing context or a report shorter than 22 bytes is ignored.
    static void handleReport(ReportContext *context, const unsigned char *report,
                             std::ptrdiff_t length);
    // The main-thread sample handler: filter, threshold, cooldown, event.
    void handleSample(double x, double y, double z);

    // Which backend and device the last start opened, or why it could not.
    QString statusDescription() const { return m_statusDescription; }
    // The wall clock by default; tests set it back or forward.
    void setClock(Clock clock);

    std::int64_t sampleCount() const { return m_sampleCount; }
    // The recent filtered magnitudes, for the settings window's plot.
    const MagnitudeRing &magnitudes() const { return m_magnitudes; }
    const ThreeAxisHighPassFilter &filter() const { return m_filter; }
    QThread *readerThread() const { return m_readerThread; }

private:
    void stopReader();

    ThreeAxisHighPassFilter m_filter{filterAlpha};
    MagnitudeRing m_magnitudes;
    TriggerDebounce m_debounce;
    AppConfig *m_config;
    std::shared_ptr<AccelerometerDevice> m_accelerometer;
    Clock m_clock;
    std::int64_t m_sampleCount = 0;
    bool m_deviceOpen = false;
    QThread *m_readerThread = nullptr;
    std::shared_ptr<ReportContext> m_context;
    // Bumped at every start and stop, so samples still queued from a finished run are
    // recognised and dropped.
    quint64 m_run = 0;
    QString m_statusDescription;
};
