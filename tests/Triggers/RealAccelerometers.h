#pragma once

// umockdev descriptions of the accelerometers Linux laptops (and the controllers beside
// them) really carry, with the properties, attributes, axis ranges, buses and udev tags
// their drivers and udev's rules give them. Node numbers are distinct across fixtures: a
// testbed cannot reuse the name of a removed node.

#include <QByteArray>

#include <cstdint>

namespace RealAccelerometers {

// One struct input_absinfo: value, minimum, maximum, fuzz, flat, resolution.
inline QByteArray absinfo(int value, int minimum, int maximum, int fuzz, int flat, int resolution)
{
    QByteArray bytes;
    for (const int field : {value, minimum, maximum, fuzz, flat, resolution})
        for (int b = 0; b < 4; ++b)
            bytes += char((std::uint32_t(field) >> (8 * b)) & 0xFF);
    return bytes.toHex().toUpper();
}

// The ioctl script of an evdev node: its properties word and three absolute axes.
inline QByteArray evdevIoctls(const QByteArray &node, bool accelerometerProperty,
                              const QByteArray (&axes)[3])
{
    // INPUT_PROP_ACCELEROMETER is bit 6; the absolute-axis bitmap is ABS_MAX + 1 bits.
    QByteArray script = "@DEV " + node + "\nEVIOCGPROP 8 " +
                        QByteArray(accelerometerProperty ? "40" : "00") + QByteArray(14, '0') +
                        "\nEVIOCGBIT(3) 16 07" + QByteArray(30, '0') + "\n";
    for (int axis = 0; axis < 3; ++axis)
        script += "EVIOCGABS(" + QByteArray::number(axis) + ") 0 " + axes[axis] + "\n";
    return script;
}

// HP laptops: hp_accel binds lis3lv02d. Milli-g axes with resolution 0 and a ±2304 range, no
// INPUT_PROP_ACCELEROMETER; udev's input_id tags the node ID_INPUT_ACCELEROMETER=1. Resting
// flat: z reads 1000 at open.
inline QByteArray lis3lv02d(int n)
{
    const QByteArray i = QByteArray::number(n);
    return "P: /devices/platform/lis3lv02d." + i +
           "\nE: DRIVER=lis3lv02d\nE: SUBSYSTEM=platform\nE: MODALIAS=platform:lis3lv02d\n\n"
           "P: /devices/platform/lis3lv02d." +
           i + "/input/input" + i +
           "\nE: SUBSYSTEM=input\nE: PRODUCT=19/0/0/0\nE: NAME=\"ST LIS3LV02DL Accelerometer\"\n"
           "E: PHYS=\"lis3lv02d/input0\"\nE: ID_INPUT=1\nE: ID_INPUT_ACCELEROMETER=1\n"
           "A: name=ST LIS3LV02DL Accelerometer\nA: phys=lis3lv02d/input0\n"
           "A: id/bustype=0019\nA: id/vendor=0000\nA: id/product=0000\nA: properties=0\n\n"
           "P: /devices/platform/lis3lv02d." +
           i + "/input/input" + i + "/event" + i + "\nN: input/event" + i +
           "\nE: DEVNAME=/dev/input/event" + i +
           "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_ACCELEROMETER=1\n"
           "E: ID_PATH=platform-lis3lv02d\nE: ID_PATH_TAG=platform-lis3lv02d\n\n";
}
inline QByteArray lis3lv02dIoctls(int n)
{
    const QByteArray axes[3] = {absinfo(0, -2304, 2304, 3, 3, 0), absinfo(0, -2304, 2304, 3, 3, 0),
                                absinfo(1000, -2304, 2304, 3, 3, 0)};
    return evdevIoctls("/dev/input/event" + QByteArray::number(n), false, axes);
}

// A DualSense on USB: hid-playstation's motion-sensor input device, with the accelerometer
// property, 8192 units per g, under the USB interface.
inline QByteArray dualSenseUsb(int n)
{
    const QByteArray i = QByteArray::number(n);
    const QByteArray usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-" + i;
    const QByteArray hid = usb + "/1-" + i + ":1.3/0003:054C:0CE6.00" + i;
    return "P: " + usb +
           "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: ID_VENDOR_ID=054c\n"
           "E: ID_MODEL_ID=0ce6\nA: idVendor=054c\nA: idProduct=0ce6\n\n"
           "P: " +
           usb + "/1-" + i +
           ":1.3\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n\n"
           "P: " +
           hid +
           "\nE: SUBSYSTEM=hid\nE: DRIVER=playstation\n"
           "E: HID_ID=0003:0000054C:00000CE6\n"
           "E: HID_NAME=Sony Interactive Entertainment DualSense Wireless Controller\n\n"
           "P: " +
           hid + "/input/input" + i +
           "\nE: SUBSYSTEM=input\nE: NAME=\"Sony Interactive Entertainment DualSense Wireless "
           "Controller Motion Sensors\"\nE: ID_INPUT=1\nE: ID_INPUT_ACCELEROMETER=1\n"
           "E: ID_BUS=usb\nA: name=Sony Interactive Entertainment DualSense Wireless Controller "
           "Motion Sensors\nA: id/bustype=0003\nA: id/vendor=054c\nA: id/product=0ce6\n"
           "A: properties=40\n\n"
           "P: " +
           hid + "/input/input" + i + "/event" + i + "\nN: input/event" + i +
           "\nE: DEVNAME=/dev/input/event" + i +
           "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_ACCELEROMETER=1\nE: ID_BUS=usb\n\n";
}
inline QByteArray controllerIoctls(int n, int unitsPerG)
{
    const QByteArray axis = absinfo(0, -32768, 32767, 4, 0, unitsPerG);
    const QByteArray axes[3] = {axis, axis, axis};
    return evdevIoctls("/dev/input/event" + QByteArray::number(n), true, axes);
}

// A Joy-Con paired over Bluetooth through BlueZ's uhid: no Bluetooth ancestor, only the HID
// bus 0005 in the device's name and the input bus type. hid-nintendo: 4096 units per g.
inline QByteArray joyConBluetooth(int n)
{
    const QByteArray i = QByteArray::number(n);
    const QByteArray hid = "/devices/virtual/misc/uhid/0005:057E:2006.00" + i;
    return "P: " + hid +
           "\nE: SUBSYSTEM=hid\nE: DRIVER=nintendo\nE: HID_ID=0005:0000057E:00002006\n"
           "E: HID_NAME=Joy-Con (L)\n\n"
           "P: " +
           hid + "/input/input" + i +
           "\nE: SUBSYSTEM=input\nE: NAME=\"Nintendo Switch Left Joy-Con IMU\"\nE: ID_INPUT=1\n"
           "E: ID_INPUT_ACCELEROMETER=1\nE: ID_BUS=bluetooth\n"
           "A: name=Nintendo Switch Left Joy-Con IMU\nA: id/bustype=0005\nA: id/vendor=057e\n"
           "A: id/product=2006\nA: properties=40\n\n"
           "P: " +
           hid + "/input/input" + i + "/event" + i + "\nN: input/event" + i +
           "\nE: DEVNAME=/dev/input/event" + i +
           "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_ACCELEROMETER=1\n"
           "E: ID_BUS=bluetooth\n\n";
}

// An IIO accelerometer as bmc150-accel, cros-ec-accel or st_accel registers it. extra holds
// its udev properties ("E: ...") and attributes ("A: ...") beyond the common ones.
inline QByteArray iio(const QByteArray &parent, int n, const QByteArray &name,
                      const QByteArray (&raw)[3], const QByteArray &scale,
                      const QByteArray &extra = {})
{
    const QByteArray i = QByteArray::number(n);
    return "P: " + parent + "/iio:device" + i + "\nN: iio:device" + i +
           "\nE: DEVNAME=/dev/iio:device" + i +
           "\nE: DEVTYPE=iio_device\nE: SUBSYSTEM=iio\nE: IIO_SENSOR_PROXY_TYPE=iio-poll-accel "
           "iio-buffer-accel\nE: SYSTEMD_WANTS=iio-sensor-proxy.service\nA: name=" +
           name + "\nA: in_accel_x_raw=" + raw[0] + "\nA: in_accel_y_raw=" + raw[1] +
           "\nA: in_accel_z_raw=" + raw[2] + "\nA: in_accel_scale=" + scale +
           "\nA: sampling_frequency=100.000000\nA: buffer/enable=0\nA: buffer/length=128\n"
           "A: trigger/current_trigger=\nA: scan_elements/in_accel_x_en=0\n" +
           extra + "\n";
}

// bmc150-accel, 2 g range: 0.009582 m/s² per unit.
inline const QByteArray bmc150Scale = "0.009582";
inline QByteArray bosc0200(int client)
{
    return "/devices/pci0000:00/0000:00:17.1/i2c_designware.4/i2c-5/i2c-BOSC0200:0" +
           QByteArray::number(client);
}
inline QByteArray crosEc(int sensor)
{
    return "/devices/pci0000:00/0000:00:1f.0/PNP0C09:00/GOOG0004:00/cros-ec-dev.1.auto/"
           "cros-ec-sensorhub.2.auto/cros-ec-accel." +
           QByteArray::number(sensor) + ".auto";
}

// The platform device of ThinkPad HDAPS, at rest: x, y around the rest position it
// calibrated at load.
inline const QByteArray hdaps = "P: /devices/platform/hdaps\nE: DRIVER=hdaps\n"
                                "E: SUBSYSTEM=platform\nE: MODALIAS=platform:hdaps\n"
                                "A: position=(409,528)\nA: calibrate=(409,528)\n"
                                "A: keyboard_activity=0\nA: mouse_activity=0\nA: temp1=47\n"
                                "A: temp2=47\nA: invert=0\n\n";

// Older Intel Macs' SMC, with its motion sensor lying flat.
inline const QByteArray applesmc = "P: /devices/platform/applesmc.768\nE: DRIVER=applesmc\n"
                                   "E: SUBSYSTEM=platform\nE: MODALIAS=platform:applesmc\n"
                                   "A: name=applesmc\nA: position=(-4,12,256)\n"
                                   "A: calibrate=(0,0,0)\nA: light=(0,0)\nA: fan1_input=1999\n"
                                   "A: key_count=321\n\n";

} // namespace RealAccelerometers
