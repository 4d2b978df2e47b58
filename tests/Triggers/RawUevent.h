#pragma once

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <arpa/inet.h>
#include <cstring>
#include <initializer_list>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// Datagrams in libudev's monitor framing, sent straight to the sockets that umockdev's
// preload opens for monitors: they can carry what umockdev itself never sends.
namespace RawUevent {

// MurmurHash2 seeded with the length: libudev's socket filter drops a framed message whose
// subsystem or device-type hash does not match the monitor's filter.
inline quint32 hash(const QByteArray &text)
{
    constexpr quint32 m = 0x5bd1e995;
    quint32 h = quint32(text.size());
    const auto *data = reinterpret_cast<const unsigned char *>(text.constData());
    qsizetype length = text.size();
    for (; length >= 4; data += 4, length -= 4) {
        quint32 k;
        std::memcpy(&k, data, 4);
        k *= m;
        k ^= k >> 24;
        k *= m;
        h = (h * m) ^ k;
    }
    switch (length) {
    case 3:
        h ^= quint32(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= quint32(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= data[0];
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// "KEY=value" entries, each ending in NUL as on the wire.
inline QByteArray properties(std::initializer_list<QByteArray> entries)
{
    QByteArray result;
    for (const QByteArray &entry : entries)
        result += entry + '\0';
    return result;
}

inline QByteArray message(const QByteArray &properties, const QByteArray &subsystem = "usb",
                          const QByteArray &devtype = "usb_device", quint32 propertiesOffset = 40)
{
    struct {
        char prefix[8] = "libudev";
        quint32 magic = htonl(0xfeedcafe);
        quint32 headerSize = 40;
        quint32 propertiesOff = 0;
        quint32 propertiesLen = 0;
        quint32 subsystemHash = 0, devtypeHash = 0, bloomHi = 0, bloomLo = 0;
    } header;
    static_assert(sizeof(header) == 40);
    header.propertiesOff = propertiesOffset;
    header.propertiesLen = quint32(properties.size());
    header.subsystemHash = htonl(hash(subsystem));
    header.devtypeHash = devtype.isEmpty() ? 0 : htonl(hash(devtype));
    return QByteArray(reinterpret_cast<const char *>(&header), sizeof(header)) + properties;
}

// A complete uevent of a USB device, as udev would send it.
inline QByteArray usbDevice(const QByteArray &action, quint64 seqnum)
{
    return message("ACTION=" + action + '\0' + "DEVPATH=/devices/rawusb" + '\0' + "SUBSYSTEM=usb" +
                   '\0' + "SEQNUM=" + QByteArray::number(seqnum) + '\0' + "DEVTYPE=usb_device" +
                   '\0');
}

inline QStringList monitorSockets()
{
    const QDir dir(qEnvironmentVariable("UMOCKDEV_DIR"));
    QStringList paths;
    for (const QString &name : dir.entryList({QStringLiteral("event*")}, QDir::System))
        paths << dir.filePath(name);
    return paths;
}

// A socket connected to every monitor open now, so a benchmark can stamp right at the send.
class Link {
public:
    Link()
    {
        for (const QString &socketPath : monitorSockets()) {
            const QByteArray path = socketPath.toLocal8Bit();
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 &&
                ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
                m_fds.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
    }
    ~Link()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    int send(const QByteArray &datagram) const
    {
        int sent = 0;
        for (int fd : m_fds)
            sent += ::send(fd, datagram.constData(), size_t(datagram.size()), MSG_DONTWAIT) >= 0;
        return sent;
    }

private:
    std::vector<int> m_fds;
};

// Number of sockets that took the datagram; never blocks on a full queue, so a test that
// overfills one fails instead of hanging.
inline int send(const QByteArray &datagram)
{
    return Link().send(datagram);
}

} // namespace RawUevent
