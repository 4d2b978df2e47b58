#include "Triggers/MotionSensorTrigger.h"

#include "Config/AppConfig.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/NotificationHub.h"
#include "Platform/PlatformServices.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <cmath>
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

void MotionSensorTrigger::ReportContext::sample(double x, double y, double z)
{
    // One posted event per wake-up, not per sample: while a drain is due, samples only join
    // the ring. Events still queued for a destroyed trigger are discarded by Qt.
    if (m_queue->push({x, y, z}))
        QCoreApplication::postEvent(m_trigger, new QEvent(QEvent::Type(drainEventType())));
}

int MotionSensorTrigger::drainEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

bool MotionSensorTrigger::event(QEvent *event)
{
    if (event->type() == drainEventType()) {
        drainSamples();
        return true;
    }
    return TriggerSource::event(event);
}

void MotionSensorTrigger::drainSamples()
{
    constexpr std::size_t batchSize = 64;
    SampleQueue::Sample batch[batchSize];
    std::size_t handled = 0;
    const std::shared_ptr<SampleQueue> queue = m_queue;
    while (queue && queue == m_queue) {
        const std::size_t n = queue->take(batch, batchSize);
        if (n == 0)
            return;
        // An event's subscriber may stop (and restart) the trigger synchronously: the rest
        // of the batch belongs to the run that ended.
        for (std::size_t i = 0; i < n && queue == m_queue; ++i)
            handleSample(batch[i].x, batch[i].y, batch[i].z);
        // Leave room for other events under a flood; the drain stays due, so come back.
        handled += n;
        if (handled >= SampleQueue::capacity && queue == m_queue) {
            QCoreApplication::postEvent(this, new QEvent(QEvent::Type(drainEventType())));
            return;
        }
    }
}

MotionSensorTrigger::MotionSensorTrigger(AppConfig *config,
                                         std::shared_ptr<AccelerometerDevice> accelerometer,
                                         QObject *parent)
    : TriggerSource(parent), m_debounce(config->slapCooldown()), m_config(config),
      m_accelerometer(std::move(accelerometer)), m_clock(wallClock),
      m_statusDescription(QStringLiteral("Slap Detector not started."))
{}

MotionSensorTrigger::~MotionSensorTrigger()
{
    // A running reader thread cannot outlive its QThread object: end it quietly.
    stopReader();
}

void MotionSensorTrigger::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(wallClock);
    m_debounce.setClock(m_clock);
}

void MotionSensorTrigger::start()
{
    if (isActive())
        return;

    m_filter.reset();
    m_debounce.reset();
    m_sampleCount = 0;
    m_implausibleLogged = false;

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

    m_queue = std::make_shared<SampleQueue>();
    m_context = std::make_shared<ReportContext>(this, m_queue);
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
    // Closed first: a reader blocked on a full ring must not wait for a drain that the main
    // thread, joining it here, cannot do.
    if (m_queue) {
        m_queue->close();
        m_queue.reset();
    }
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

    // Samples of the run just ended may still be queued; they must not meet the reset
    // filter, where a device at rest would read as a 0.9 g slap: the queue is closed.
    stopReader();
    m_filter.reset();
    m_debounce.reset();
    setActive(false);
    qCInfo(lcMotionSensor, "MotionSensorTrigger stopped.");
}

void MotionSensorTrigger::resettle()
{
    m_filter.reset();
    m_debounce.reset();
    m_sampleCount = 0;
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
    if (!report || length < reportLength)
        return false;
    *x = readAxis(report, 6);
    *y = readAxis(report, 10);
    *z = readAxis(report, 14);
    return true;
}

void MotionSensorTrigger::handleSample(double x, double y, double z)
{
    // Written so that NaN fails the test too.
    if (!(std::abs(x) <= maxPlausibleG && std::abs(y) <= maxPlausibleG &&
          std::abs(z) <= maxPlausibleG)) {
        if (!m_implausibleLogged) {
            m_implausibleLogged = true;
            qCInfo(lcMotionSensor,
                   "Dropped an accelerometer sample no accelerometer can measure (%g, %g, %g g); "
                   "further ones are dropped silently.",
                   x, y, z);
        }
        return;
    }
    ++m_sampleCount;
    const double magnitude = m_filter.process(x, y, z);
    m_magnitudes.push(magnitude);
    if (m_sampleCount <= settlingSamples)
        return;

    if (!(magnitude > m_config->sensitivity()))
        return;

    m_debounce.setCooldown(m_config->slapCooldown());
    if (!m_debounce.shouldFire()) {
        qCDebug(lcMotionSensor, "Slap suppressed by cooldown (magnitude: %.3fg)", magnitude);
        return;
    }

    qCInfo(lcMotionSensor, "Slap detected — magnitude: %.3fg (threshold: %fg)", magnitude,
           m_config->sensitivity());
    m_magnitudes.markFired();
    TriggerEvent event;
    event.type = TriggerType::slap;
    event.timestamp = m_clock();
    event.metadata.insert(QStringLiteral("magnitude"), QString::asprintf("%.3f", magnitude));
    publish(event);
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
