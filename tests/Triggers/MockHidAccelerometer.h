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
// The properties are those the kernel gives every HID device and its hidraw node:
// hid_add_device() names the device "%04X:%04X:%04X.%04X" (bus, vendor, product, serial
// number), hid_uevent() sets HID_ID, HID_NAME, HID_PHYS, HID_UNIQ and MODALIAS
// "hid:b%04Xg%04Xv%08Xp%08X" (drivers/hid/hid-core.c); hid-generic binds a device no
// other driver claims (drivers/hid/hid-generic.c), and hidraw_connect() makes the node
// "hidraw%d" with the dynamic hidraw major (drivers/hid/hidraw.c). Bus 0x18 is BUS_I2C
// (include/uapi/linux/input.h), an internal bus. The reports are the 22-byte ones of the
// sensor, one per read() on a real node (hidraw queues whole reports).
inline QByteArray add(UMockdevTestbed *testbed, int n, QString *error,
                      const QByteArray &descriptorHex = vendorDescriptor)
{
    const QByteArray number = QByteArray::number(n);
    const QByteArray text =
        "P: " + hidPath(n) + "/hidraw/hidraw" + number + "\nN: hidraw" + number +
        "\nE: DEVNAME=/dev/hidraw" + number + "\nE: MAJOR=241\nE: MINOR=" + number +
        "\nE: SUBSYSTEM=hidraw\nA: dev=241:" + number + "\n\nP: " + hidPath(n) +
        "\nE: DRIVER=hid-generic\nE: HID_ID=0018:000005AC:00008104\n"
        "E: HID_NAME=Apple SPU Accelerometer\nE: HID_PHYS=spu\nE: HID_UNIQ=\n"
        "E: MODALIAS=hid:b0018g0001v000005ACp00008104\nE: SUBSYSTEM=hid\nA: country=00\n"
        "H: report_descriptor=" +
        descriptorHex + "\n\n";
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
