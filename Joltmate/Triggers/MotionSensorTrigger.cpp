#include "Triggers/MotionSensorTrigger.h"

#include "Config/AppConfig.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/NotificationHub.h"
#include "Platform/PlatformServices.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcMotionSensor, "com.joltmate.MotionSensor")

namespace {

constexpr double unitsPerG = 65536.0;

QDateTime wallClock()
{
    return QDateTime::currentDateTimeUtc();
}

// Signed 32-bit little-endian at offset, whatever the host's byte order.
double readAxis(const unsigned char *report, int offset)
{
    // Bytes 00 00 FF FF give 0xFFFF0000, which is -65536 as a signed value and so -1.0 g.
    const std::uint32_t raw =
        std::uint32_t(report[offset]) | (std::uint32_t(report[offset + 1]) << 8) |
        (std::uint32_t(report[offset + 2]) << 16) | (std::uint32_t(report[offset + 3]) << 24);
    return double(static_cast<std::int32_t>(raw)) / unitsPerG;
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

namespace {

// A candidate slap from the reader thread, for the main thread's cooldown.
class CandidateEvent : public QEvent {
public:
    CandidateEvent(int type, SlapDetector::Candidate candidate, std::uint64_t run)
        : QEvent(QEvent::Type(type)), candidate(candidate), run(run)
    {}
    SlapDetector::Candidate candidate;
    std::uint64_t run;
};

} // namespace

void MotionSensorTrigger::ReportContext::sample(double x, double y, double z)
{
    if (m_closed.load(std::memory_order_acquire))
        return;
    // Only a candidate wakes the main thread; events still queued for a destroyed trigger
    // are discarded by Qt.
    if (const auto candidate = m_detector->process(x, y, z))
        QCoreApplication::postEvent(m_trigger,
                                    new CandidateEvent(candidateEventType(), *candidate, m_run));
}

int MotionSensorTrigger::candidateEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

bool MotionSensorTrigger::event(QEvent *event)
{
    if (event->type() == candidateEventType()) {
        // A candidate of a run that has ended belongs to no run now.
        const auto *candidate = static_cast<CandidateEvent *>(event);
        if (m_context && candidate->run == m_run)
            handleCandidate(candidate->candidate);
        return true;
    }
    return TriggerSource::event(event);
}

MotionSensorTrigger::MotionSensorTrigger(AppConfig *config,
                                         std::shared_ptr<AccelerometerDevice> accelerometer,
                                         QObject *parent)
    : TriggerSource(parent), m_debounce(config->slapCooldown()), m_config(config),
      m_accelerometer(std::move(accelerometer)), m_clock(wallClock),
      m_statusDescription(QStringLiteral("Slap Detector not started."))
{
    m_detector->setThreshold(threshold());
    connect(m_config, &AppConfig::sensitivityChanged, this,
            [this] { m_detector->setThreshold(threshold()); });
}

double MotionSensorTrigger::threshold() const
{
    const double sensitivity = m_config->sensitivity();
    return m_measuringFloor ? std::min(*m_measuringFloor, sensitivity) : sensitivity;
}

void MotionSensorTrigger::setMeasuringFloor(std::optional<double> floor)
{
    m_measuringFloor = floor;
    m_detector->setThreshold(threshold());
}

MotionSensorTrigger::~MotionSensorTrigger()
{
    // A running reader thread cannot outlive its QThread object: end it quietly.
    stopReader();
}

void MotionSensorTrigger::setClock(Clock clock)
{
    // An empty clock restores the wall clock. The debounce gets the same clock, so cooldowns and
    // event timestamps agree.
    m_clock = clock ? std::move(clock) : Clock(wallClock);
    m_debounce.setClock(m_clock);
}

void MotionSensorTrigger::start()
{
    if (isActive())
        return;

    m_detector->reset();
    m_debounce.reset();

    NotificationHub &hub = NotificationHub::instance();
    const AccelerometerDevice::Access access = m_accelerometer->checkAccess();
    qCInfo(lcMotionSensor, GuidanceTexts::accelerometerAccessStatusLog, unsigned(access));
    if (access != AccelerometerDevice::Access::granted) {
        const bool grantedNow = m_accelerometer->requestAccess();
        qCCritical(lcMotionSensor, GuidanceTexts::inputMonitoringNotGrantedLog,
                   boolText(grantedNow));
        hub.postMotionSensorUnavailable(QString::fromUtf8(GuidanceTexts::inputMonitoringReason));
    }

    const AccelerometerDevice::OpenResult opened = m_accelerometer->open();
    m_statusDescription = opened.description;
    if (opened.status == AccelerometerDevice::OpenResult::Status::inUse) {
        qCCritical(lcMotionSensor, "%s", GuidanceTexts::accelerometerInUseLog);
        hub.postMotionSensorUnavailable(QString::fromUtf8(GuidanceTexts::accelerometerInUseReason));
        return;
    }
    if (opened.status == AccelerometerDevice::OpenResult::Status::openFailed) {
        qCCritical(lcMotionSensor,
                   "Failed to open HID manager: %d. May need sudo or elevated "
                   "privileges.",
                   opened.errorCode);
        hub.postMotionSensorUnavailable(QStringLiteral(
            "Cannot access accelerometer. The app may need elevated privileges (sudo)."));
        return;
    }
    if (opened.status == AccelerometerDevice::OpenResult::Status::noDevice ||
        opened.deviceCount <= 0) {
        qCCritical(lcMotionSensor, "%s", GuidanceTexts::noAccelerometerLog);
        m_accelerometer->close();
        hub.postMotionSensorUnavailable(QString::fromUtf8(GuidanceTexts::noAccelerometerReason));
        return;
    }
    m_deviceOpen = true;

    m_context = std::make_shared<ReportContext>(this, m_detector, ++m_run);
    m_readerThread = QThread::create(
        [accelerometer = m_accelerometer, context = m_context] { accelerometer->read(*context); });
    // Qt hands the object name to the kernel, which keeps its first 15 characters.
    m_readerThread->setObjectName(QStringLiteral("com.joltmate.hidThread"));
    m_readerThread->start(QThread::TimeCriticalPriority);

    setActive(true);
    qCInfo(lcMotionSensor,
           "MotionSensorTrigger started via %s — threshold: %fg, cooldown: %fs, devices: %ld",
           qUtf8Printable(opened.description), m_config->sensitivity(), m_config->slapCooldown(),
           opened.deviceCount);
}

void MotionSensorTrigger::stopReader()
{
    // Closed first: from here on no sample reaches the filter or posts a candidate.
    if (m_context)
        m_context->close();
    if (m_readerThread) {
        // interrupt() wakes the reader out of its wait, so this join is short.
        m_accelerometer->interrupt();
        m_readerThread->wait();
        delete m_readerThread;
        m_readerThread = nullptr;
    }
    if (m_deviceOpen) {
        m_accelerometer->close();
        m_deviceOpen = false;
    }
    m_context.reset();
}

void MotionSensorTrigger::stop()
{
    if (!isActive())
        return;

    // Candidates of the run just ended may still be queued: they name their run, and the
    // reader is closed and joined before the filter is reset.
    stopReader();
    m_detector->reset();
    m_debounce.reset();
    setActive(false);
    qCInfo(lcMotionSensor, "MotionSensorTrigger stopped.");
}

void MotionSensorTrigger::resettle()
{
    // The reader may be inside a sample: it starts afresh at its next one.
    m_detector->requestResettle();
    m_debounce.reset();
}

void MotionSensorTrigger::handleReport(ReportContext *context, const unsigned char *report,
                                       std::ptrdiff_t length)
{
    double x, y, z;
    if (context && parseReport(report, length, &x, &y, &z))
        context->sample(x, y, z);
}

bool MotionSensorTrigger::parseReport(const unsigned char *report, std::ptrdiff_t length, double *x,
                                      double *y, double *z)
{
    // The axes occupy bytes 6-9, 10-13 and 14-17, so reportLength must be at least 18. Longer
    // reports are accepted, and on failure the outputs stay untouched.
    if (!report || length < reportLength)
        return false;
    *x = readAxis(report, 6);
    *y = readAxis(report, 10);
    *z = readAxis(report, 14);
    return true;
}

void MotionSensorTrigger::handleSample(double x, double y, double z)
{
    if (const auto candidate = m_detector->process(x, y, z))
        handleCandidate(*candidate);
}

void MotionSensorTrigger::handleCandidate(const SlapDetector::Candidate &candidate)
{
    const double magnitude = candidate.magnitude;
    // The reader judged it by the threshold of its moment: one found under a measuring
    // floor that has been lifted since is no slap.
    if (!(magnitude > threshold()))
        return;
    m_debounce.setCooldown(m_config->slapCooldown());
    if (!m_debounce.shouldFire()) {
        qCDebug(lcMotionSensor, "Slap suppressed by cooldown (magnitude: %.3fg)", magnitude);
        // Inside the cooldown it is still the same slap.
        if (m_slapTime.isValid() && magnitude > m_slapPeak) {
            m_slapPeak = magnitude;
            Q_EMIT slapPeakRose(m_slapTime, magnitude);
        }
        return;
    }

    qCInfo(lcMotionSensor, "Slap detected — magnitude: %.3fg (threshold: %fg)", magnitude,
           m_config->sensitivity());
    m_detector->magnitudes().markFired(candidate.sampleEnd);
    TriggerEvent event;
    event.type = TriggerType::slap;
    event.timestamp = m_clock();
    event.metadata.insert(QStringLiteral("magnitude"), QString::asprintf("%.3f", magnitude));
    m_slapTime = event.timestamp;
    m_slapPeak = magnitude;
    publish(event);
    Q_EMIT slapPeakRose(m_slapTime, magnitude);
}

bool MotionSensorTrigger::answers([[maybe_unused]] const TriggerConfig &config, TriggerType type)
{
    return type == TriggerType::slap;
}

std::shared_ptr<TriggerSource>
MotionSensorTrigger::create(const PlatformServices &services, AppConfig *config,
                            [[maybe_unused]] const TriggerConfig &trigger)
{
    return std::make_shared<MotionSensorTrigger>(config, services.accelerometer);
}

QString MotionSensorTrigger::accessHint(const QString &description)
{
    if (description.contains(QLatin1String("denied"), Qt::CaseInsensitive) ||
        description.contains(QLatin1String("not permitted")))
        return QString::fromUtf8(GuidanceTexts::inputMonitoringReason);
    return {};
}
