#pragma once

#include "Platform/Linux/Accelerometer/AccelerometerBackend.h"

#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>

namespace DeviceNode {

// For the reader thread: a read never blocks it, and no child process inherits the device.
inline int openForReading(const QByteArray &path)
{
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

} // namespace DeviceNode

// What the backends reading device files share: the devices found and those opened, each
// named by its node (a device file or a sysfs folder) and read through its descriptor fd.
template <class Device> class NodeAccelerometerBackend : public AccelerometerBackend {
public:
    std::vector<QString> nodes() const override
    {
        std::vector<QString> names;
        for (const Device &d : m_found)
            names.push_back(d.node);
        return names;
    }

    std::vector<QByteArray> accessPaths() const override
    {
        std::vector<QByteArray> paths;
        for (const Device &d : m_found)
            paths.push_back(accessPath(d));
        return paths;
    }

    // Opens every found device; with none, the errno and node of the first failure.
    long open(Failure *failure) override
    {
        close();
        for (Device device : m_found) {
            device.fd = openDevice(device);
            if (device.fd >= 0) {
                m_open.push_back(device);
            } else if (!failure->error) {
                failure->error = errno;
                failure->node = device.node;
            }
        }
        m_buffer.assign(m_readBufferSize, 0);
        return long(m_open.size());
    }

    // "hidraw (/dev/hidraw2, /dev/hidraw3)"
    QString description() const override
    {
        QStringList names;
        for (const Device &d : m_open)
            names << d.node;
        return QStringLiteral("%1 (%2)").arg(QLatin1String(name()),
                                             names.join(QStringLiteral(", ")));
    }

    void close() override
    {
        for (const Device &d : m_open)
            if (d.fd >= 0)
                ::close(d.fd);
        m_open.clear();
    }

protected:
    explicit NodeAccelerometerBackend(std::size_t readBufferSize) : m_readBufferSize(readBufferSize)
    {}

    // The file whose opening proves access: the node itself unless the backend says otherwise.
    virtual QByteArray accessPath(const Device &device) const { return device.node.toLocal8Bit(); }
    virtual int openDevice(Device &device)
    {
        return DeviceNode::openForReading(device.node.toLocal8Bit());
    }

    std::vector<Device> m_found;
    std::vector<Device> m_open;
    std::vector<unsigned char> m_buffer;

private:
    std::size_t m_readBufferSize;
};
