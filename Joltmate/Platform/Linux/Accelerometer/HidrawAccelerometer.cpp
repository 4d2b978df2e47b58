#include "Platform/Linux/Accelerometer/HidrawAccelerometer.h"

#include "Platform/Linux/Accelerometer/DeviceWait.h"
#include "Platform/Linux/Accelerometer/ExternalBus.h"
#include "Platform/Linux/Accelerometer/HidReportDescriptor.h"
#include "Platform/Linux/Accelerometer/SysfsFile.h"
#include "Platform/Linux/Common/UdevEnumeration.h"

#include <QLoggingCategory>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcLinuxAccelerometer)

namespace {

// Larger than any HID report, so a read never splits one.
constexpr std::size_t readBufferSize = 4096;

} // namespace

std::unique_ptr<HidrawAccelerometer> HidrawAccelerometer::find()
{
    auto backend = std::unique_ptr<HidrawAccelerometer>(new HidrawAccelerometer);
    UdevEnumeration udev;
    udev.forEach("hidraw", [&](udev_device *device) {
        const char *node = udev_device_get_devnode(device);
        udev_device *hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
        if (!node || !hid || ExternalBus::isExternal(device))
            return;
        const QByteArray descriptorPath =
            QByteArray(udev_device_get_syspath(hid)) + "/report_descriptor";
        const std::vector<unsigned char> descriptor = SysfsFile::read(descriptorPath);
        // The udev rule grants access by the same test: a device it would leave closed is not
        // taken, so the user is never told to install a rule that cannot help.
        if (!HidReportDescriptor::isVendorAccelerometer(descriptor.data(), descriptor.size()))
            return;
        backend->m_found.push_back({QString::fromLocal8Bit(node), -1});
    });
    if (backend->m_found.empty())
        return nullptr;
    return backend;
}

std::unique_ptr<HidrawAccelerometer> HidrawAccelerometer::fromDescriptor(int fd)
{
    auto backend = std::unique_ptr<HidrawAccelerometer>(new HidrawAccelerometer);
    // The reader drains until a read finds nothing, which needs a non-blocking descriptor.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    backend->m_givenFd = fd;
    backend->m_found.push_back({QStringLiteral("fd %1").arg(fd), -1});
    return backend;
}

HidrawAccelerometer::HidrawAccelerometer() : NodeAccelerometerBackend(readBufferSize) {}

HidrawAccelerometer::~HidrawAccelerometer()
{
    close();
    if (m_givenFd >= 0)
        ::close(m_givenFd);
}

std::vector<QByteArray> HidrawAccelerometer::accessPaths() const
{
    // A given descriptor is open already: nothing to prove.
    if (m_givenFd >= 0)
        return {};
    return NodeAccelerometerBackend::accessPaths();
}

int HidrawAccelerometer::openDevice(Device &device)
{
    if (m_givenFd >= 0)
        return std::exchange(m_givenFd, -1);
    return NodeAccelerometerBackend::openDevice(device);
}

void HidrawAccelerometer::read(int wakeFd, AccelerometerSink &sink)
{
    std::vector<int> fds;
    for (const Device &d : m_open)
        fds.push_back(d.fd);
    std::vector<long long> previousRead(fds.size(), -DeviceWait::fastRoundGapMs);
    DeviceWait::pollDevices(wakeFd, fds, [&](std::size_t i) {
        // One report per read. A device read again soon after its last read has reports
        // queued: read until the queue is empty. Otherwise one read: the next poll says when
        // there is more, which spares a slow device a read per report that only says
        // "nothing yet".
        const long long now = DeviceWait::monotonicMs();
        const bool queued = now - previousRead[i] < DeviceWait::fastRoundGapMs;
        previousRead[i] = now;
        int reads = 0;
        ssize_t n;
        while ((n = ::read(m_open[i].fd, m_buffer.data(), m_buffer.size())) > 0) {
            sink.report(m_buffer.data(), n);
            ++reads;
            if (!queued)
                return reads;
        }
        if (DeviceWait::nothingYet(n))
            return reads;
        qCInfo(lcLinuxAccelerometer, "Accelerometer device %s stopped answering.",
               qUtf8Printable(m_open[i].node));
        return -1;
    });
}
