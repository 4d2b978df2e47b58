#include "Platform/Linux/Accelerometer/LinuxAccelerometer.h"

#include "Platform/Linux/Accelerometer/AccelerometerBackend.h"
#include "Platform/Linux/Accelerometer/EvdevAccelerometer.h"
#include "Platform/Linux/Accelerometer/HidrawAccelerometer.h"
#include "Platform/Linux/Accelerometer/IioAccelerometer.h"
#include "Platform/Linux/Accelerometer/NodeAccelerometerBackend.h"
#include "Platform/Linux/Accelerometer/PositionAccelerometer.h"
#include "Platform/Platform.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLinuxAccelerometer, "com.joltmate.LinuxAccelerometer")

LinuxAccelerometer::LinuxAccelerometer() = default;

LinuxAccelerometer::LinuxAccelerometer(int hidReportFd)
    : m_given(HidrawAccelerometer::fromDescriptor(hidReportFd))
{}

LinuxAccelerometer::~LinuxAccelerometer()
{
    close();
}

std::unique_ptr<AccelerometerBackend> LinuxAccelerometer::chooseBackend()
{
    if (m_given)
        return std::move(m_given);
    if (auto backend = HidrawAccelerometer::find())
        return backend;
    if (auto backend = IioAccelerometer::find())
        return backend;
    if (auto backend = EvdevAccelerometer::find())
        return backend;
    if (auto backend = PositionAccelerometer::find())
        return backend;
    return nullptr;
}

AccelerometerDevice::Access LinuxAccelerometer::checkAccess()
{
    if (m_given)
        return Access::granted;
    const std::unique_ptr<AccelerometerBackend> found = chooseBackend();
    if (!found)
        return Access::granted; // nothing to be denied; open() reports the missing device
    bool denied = false;
    for (const QByteArray &path : found->accessPaths()) {
        const int fd = DeviceNode::openForReading(path);
        if (fd >= 0) {
            ::close(fd);
            return Access::granted;
        }
        denied = denied || errno == EACCES || errno == EPERM;
    }
    return denied ? Access::denied : Access::unknown;
}

AccelerometerDevice::OpenResult LinuxAccelerometer::open()
{
    close();
    OpenResult result;
    std::unique_ptr<AccelerometerBackend> backend = chooseBackend();
    if (!backend) {
        result.description = QStringLiteral(
            "No accelerometer found (tried hidraw, iio, evdev and position devices).");
        return result;
    }
    result.backend = QString::fromLatin1(backend->name());

    AccelerometerBackend::Failure failure;
    const long opened = backend->open(&failure);
    if (opened <= 0) {
        result.status = failure.inUse ? OpenResult::Status::inUse : OpenResult::Status::openFailed;
        result.errorCode = -failure.error;
        const QString why = failure.reason.isEmpty()
                                ? QString::fromLocal8Bit(std::strerror(failure.error))
                                : failure.reason;
        result.description = QStringLiteral("%1 device %2 cannot be opened: %3")
                                 .arg(result.backend, failure.node, why);
        if (!failure.reason.isEmpty())
            qCCritical(lcLinuxAccelerometer, "%s", qUtf8Printable(result.description));
        return result;
    }

    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        const int error = errno;
        backend->close();
        result.status = OpenResult::Status::openFailed;
        result.errorCode = -error;
        result.description = QStringLiteral("cannot create the reader's wake-up descriptor: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(error)));
        return result;
    }
    m_backend = std::move(backend);
    result.status = OpenResult::Status::opened;
    result.deviceCount = opened;
    result.description = m_backend->description();
    return result;
}

void LinuxAccelerometer::interrupt()
{
    if (m_wakeFd >= 0)
        eventfd_write(m_wakeFd, 1);
}

void LinuxAccelerometer::close()
{
    if (m_backend) {
        m_backend->close();
        m_backend.reset();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
}

void LinuxAccelerometer::read(AccelerometerSink &sink)
{
    if (m_backend)
        m_backend->read(m_wakeFd, sink);
}

std::shared_ptr<AccelerometerDevice> Platform::createAccelerometer()
{
    return std::make_shared<LinuxAccelerometer>();
}
