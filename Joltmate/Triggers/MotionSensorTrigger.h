#pragma once

#include "Core/TriggerDescriptor.h"
#include "Core/TriggerSource.h"
#include "Platform/AccelerometerDevice.h"
#include "Triggers/HighPassFilter.h"
#include "Triggers/MagnitudeRing.h"
#include "Triggers/SampleQueue.h"
#include "Triggers/TriggerDebounce.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class AppConfig;
class QThread;
struct PlatformServices;

// The slap trigger source: reads the accelerometer on its own thread, and on the main
// thread turns samples into slap events through a high-pass filter, a threshold and a
// cooldown gate.
class MotionSensorTrigger : public TriggerSource {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Per start: what the reader thread hands samples over with. Each start has its own
    // queue, closed at stop, so nothing from an older run reaches the filter.
    class ReportContext : public AccelerometerSink {
    public:
        ReportContext(MotionSensorTrigger *trigger, std::shared_ptr<SampleQueue> queue)
            : m_trigger(trigger), m_queue(std::move(queue))
        {}
        void report(const unsigned char *bytes, std::ptrdiff_t length) override
        {
            handleReport(this, bytes, length);
        }
        void sample(double x, double y, double z) override;

    private:
        // The reader thread is joined before the trigger goes, so the pointer holds.
        MotionSensorTrigger *m_trigger;
        std::shared_ptr<SampleQueue> m_queue;
    };

    static constexpr std::ptrdiff_t reportLength = 22;
    static constexpr double filterAlpha = 0.1;
    static constexpr std::int64_t settlingSamples = 100;
    // No laptop accelerometer measures beyond ±16 g; a value past four times that on any axis
    // is a driver fault (or inf/NaN), and one such sample would swamp the filter for good.
    static constexpr double maxPlausibleG = 64.0;

    MotionSensorTrigger(AppConfig *config, std::shared_ptr<AccelerometerDevice> accelerometer,
                        QObject *parent = nullptr);
    ~MotionSensorTrigger() override;

    static bool answers(const TriggerConfig &config, TriggerType type);
    static std::shared_ptr<TriggerSource> create(const PlatformServices &services,
                                                 AppConfig *config, const TriggerConfig &trigger);
    static constexpr TriggerDescriptor descriptor{
        "slap",   "Slap", "hand.raised.fill", "SlapTriggerCard", ActionType::panic, true,
        &answers, &create};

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
    // The main-thread sample handler: filter, threshold, cooldown, event. A sample with an
    // axis that is not finite or beyond maxPlausibleG is dropped before the filter.
    void handleSample(double x, double y, double z);
    // After the system wakes: the next samples settle the filter again, as after a start.
    void resettle();

    // Which backend and device the last start opened, or why it could not.
    QString statusDescription() const override { return m_statusDescription; }
    // How to get access to a device that is there but not readable, after a description
    // that says so; "" otherwise.
    static QString accessHint(const QString &description);
    QString notRunningHint() const override { return accessHint(m_statusDescription); }
    // The wall clock by default; tests set it back or forward.
    void setClock(Clock clock);

    std::int64_t sampleCount() const { return m_sampleCount; }
    // The recent filtered magnitudes, for the settings window's plot.
    const MagnitudeRing &magnitudes() const { return m_magnitudes; }
    const ThreeAxisHighPassFilter &filter() const { return m_filter; }
    QThread *readerThread() const { return m_readerThread; }

protected:
    bool event(QEvent *event) override;

private:
    void stopReader();
    void drainSamples();
    static int drainEventType();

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
    std::shared_ptr<SampleQueue> m_queue; // the running start's, while active
    bool m_implausibleLogged = false;
    QString m_statusDescription;
};
