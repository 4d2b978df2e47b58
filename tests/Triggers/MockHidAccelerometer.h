#pragma once

// A HID accelerometer on a umockdev testbed: the hidraw node, its HID parent with a report
// descriptor, and the 22-byte input reports it sends. Include umockdev.h before this.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace MockHidAccelerometer {

// Usage page 0xFF00, usage 3 in a top-level application collection, one 22-byte report.
inline const QByteArray vendorDescriptor = "0600FF0903A101150026FF00750895168102C0";

inline QByteArray hidPath(int n)
{
    return "/devices/platform/spu/0018:05AC:8104.000" + QByteArray::number(n);
}

// Adds hidraw<n> under a HID device with the given descriptor; returns "/dev/hidraw<n>", or
// an empty name with *error set. A testbed cannot reuse the name of a removed node.
inline QByteArray add(UMockdevTestbed *testbed, int n, QString *error,
                      const QByteArray &descriptorHex = vendorDescriptor)
{
    const QByteArray number = QByteArray::number(n);
    const QByteArray text = "P: " + hidPath(n) + "/hidraw/hidraw" + number + "\nN: hidraw" +
                            number + "\nE: DEVNAME=/dev/hidraw" + number +
                            "\nE: SUBSYSTEM=hidraw\n\nP: " + hidPath(n) +
                            "\nE: SUBSYSTEM=hid\nH: report_descriptor=" + descriptorHex + "\n\n";
    GError *gerror = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, text.constData(), &gerror)) {
        *error = QString::fromUtf8(gerror->message);
        g_error_free(gerror);
        return {};
    }
    return "/dev/hidraw" + number;
}

// One input report: three signed 32-bit little-endian axes at 6, 10 and 14.
inline QByteArray rawReport(qint32 x, qint32 y, qint32 z, int length = 22)
{
    QByteArray bytes(length, '\0');
    const qint32 values[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis)
        for (int b = 0; b < 4 && 6 + axis * 4 + b < length; ++b)
            bytes[6 + axis * 4 + b] = char((quint32(values[axis]) >> (8 * b)) & 0xFF);
    return bytes;
}

// The same in g, at 65536 units per g.
inline QByteArray report(double x, double y, double z)
{
    return rawReport(qint32(x * 65536), qint32(y * 65536), qint32(z * 65536));
}

} // namespace MockHidAccelerometer
