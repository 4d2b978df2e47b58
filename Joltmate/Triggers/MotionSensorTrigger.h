#pragma once

#include "Core/TriggerDescriptor.h"
#include "Core/TriggerSource.h"
#include "Platform/AccelerometerDevice.h"
#include "Triggers/SlapDetector.h"
#include "Triggers/TriggerDebounce.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AppConfig;
class QThread;
struct PlatformServices;

// The slap trigger source: reads the accelerometer on its own thread, which also runs each
// sample through the high-pass filter and the threshold; only a candidate slap is posted to
// the main thread, where the cooldown gate turns it into a slap event. A sensor at rest
// wakes nothing but its reader.
class MotionSensorTrigger : public TriggerSource {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Per start: what the reader thread hands samples to. Closed at stop, so nothing from an
    // older run reaches the filter or the main thread.
    class ReportContext : public AccelerometerSink {
    public:
        ReportContext(MotionSensorTrigger *trigger, std::shared_ptr<SlapDetector> detector,
                      std::uint64_t run)
            : m_trigger(trigger), m_detector(std::move(detector)), m_run(run)
        {}
        void report(const unsigned char *bytes, std::ptrdiff_t length) override
        {
            handleReport(this, bytes, length);
        }
        void sample(double x, double y, double z) override;
        void close() { m_closed.store(true, std::memory_order_release); }

    private:
        // Used only while open: the trigger joins the reader thread after closing.
        MotionSensorTrigger *m_trigger;
        std::shared_ptr<SlapDetector> m_detector;
        std::uint64_t m_run;
        std::atomic<bool> m_closed = false;
    };

    static constexpr std::ptrdiff_t reportLength = 22;
    static constexpr double filterAlpha = SlapDetector::filterAlpha;
    static constexpr std::int64_t settlingSamples = SlapDetector::settlingSamples;
    static constexpr double maxPlausibleG = SlapDetector::maxPlausibleG;

    MotionSensorTrigger(AppConfig *config, std::shared_ptr<AccelerometerDevice> accelerometer,
                        QObject *parent = nullptr);
    ~MotionSensorTrigger() override;

    static bool answers(const TriggerConfig &config, TriggerType type);
    static std::shared_ptr<TriggerSource> create(const PlatformServices &services,
                                                 AppConfig *config, const TriggerConfig &trigger);
    static constexpr TriggerDescriptor descriptor{"slap",
                                                  QT_TRANSLATE_NOOP("TriggerCatalog", "Slap"),
                                                  "hand.raised.fill",
                                                  "SlapTriggerCard",
                                                  ActionType::panic,
                                                  true,
                                                  &answers,
                                                  &create};

    QString id() const override { return QStringLiteral("motionSensor"); }
    QString name() const override { return QStringLiteral("Slap Detector"); }
    void start() override;
    void stop() override;

    // The three axes of one input report in g; false for a report shorter than 22 bytes.
    static bool parseReport(const unsigned char *report, std::ptrdiff_t length, double *x,
                            double *y, double *z);
    // Input-report callback, on the reader thread: parses one report and detects on its
    // sample. A missing context or a report shorter than 22 bytes is ignored.
    static void handleReport(ReportContext *context, const unsigned char *report,
                             std::ptrdiff_t length);
    // One sample on the calling thread, while no reader runs: filter, threshold, cooldown,
    // event. A sample with an axis that is not finite or beyond maxPlausibleG is dropped
    // before the filter.
    void handleSample(double x, double y, double z);
    // After the system wakes: the next samples settle the filter again, as after a start.
    void resettle();
    // While set, slaps down to floor g are detected even under a higher sensitivity, so the
    // coordinator's "Test your slap" measures one too soft to trigger (it runs nothing
    // while testing). Unset, the sensitivity alone decides again, also for candidates
    // already on their way.
    void setMeasuringFloor(std::optional<double> floor);
    std::optional<double> measuringFloor() const { return m_measuringFloor; }

    // Which backend and device the last start opened, or why it could not.
    QString statusDescription() const override { return m_statusDescription; }
    // How to get access to a device that is there but not readable, after a description
    // that says so; "" otherwise.
    static QString accessHint(const QString &description);
    QString notRunningHint() const override { return accessHint(m_statusDescription); }
    // The wall clock by default; tests set it back or forward.
    void setClock(Clock clock);

    std::int64_t sampleCount() const { return m_detector->sampleCount(); }
    // The recent filtered magnitudes, for the settings window's plot (written by the reader).
    const MagnitudeRing &magnitudes() const { return m_detector->magnitudes(); }
    // Read it only while no sample is being handled.
    const ThreeAxisHighPassFilter &filter() const { return m_detector->filter(); }
    QThread *readerThread() const { return m_readerThread; }

Q_SIGNALS:
    // The peak so far of the slap last published, exact: right after its event (whose
    // metadata holds it to three decimals), then each time a sample inside its cooldown is
    // stronger. A slap rising over several samples crosses the threshold on its way up.
    void slapPeakRose(const QDateTime &slapTime, double peak);

protected:
    bool event(QEvent *event) override;

private:
    void stopReader();
    // The sensitivity, or the measuring floor under it.
    double threshold() const;
    // Main thread: the cooldown, then the event.
    void handleCandidate(const SlapDetector::Candidate &candidate);
    static int candidateEventType();

    std::shared_ptr<SlapDetector> m_detector = std::make_shared<SlapDetector>();
    TriggerDebounce m_debounce;
    AppConfig *m_config;
    std::shared_ptr<AccelerometerDevice> m_accelerometer;
    Clock m_clock;
    bool m_deviceOpen = false;
    QThread *m_readerThread = nullptr;
    std::shared_ptr<ReportContext> m_context; // the running start's, while active
    std::uint64_t m_run = 0;                  // counts starts: a candidate names its run
    std::optional<double> m_measuringFloor;
    // The slap last published: its time and its strongest sample so far.
    QDateTime m_slapTime;
    double m_slapPeak = 0;
    QString m_statusDescription;
};
