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

// A DualSense paired over Bluetooth: hid-playstation's motion-sensor input device under
// the Bluetooth link of the laptop's own (USB-attached) adapter, HID bus 0005.
inline QByteArray dualSenseBluetooth(int n)
{
    const QByteArray i = QByteArray::number(n);
    const QByteArray hci = "/devices/pci0000:00/0000:00:14.0/usb1/1-10/1-10:1.0/bluetooth/hci0";
    const QByteArray hid = hci + "/hci0:256/0005:054C:0CE6.00" + i;
    return "P: " + hci +
           "\nE: SUBSYSTEM=bluetooth\nE: DEVTYPE=host\n\n"
           "P: " +
           hci +
           "/hci0:256\nE: SUBSYSTEM=bluetooth\nE: DEVTYPE=link\n\n"
           "P: " +
           hid +
           "\nE: SUBSYSTEM=hid\nE: DRIVER=playstation\nE: HID_ID=0005:0000054C:00000CE6\n"
           "E: HID_NAME=DualSense Wireless Controller\n\n"
           "P: " +
           hid + "/input/input" + i +
           "\nE: SUBSYSTEM=input\nE: NAME=\"DualSense Wireless Controller Motion Sensors\"\n"
           "E: ID_INPUT=1\nE: ID_INPUT_ACCELEROMETER=1\nE: ID_BUS=bluetooth\n"
           "A: name=DualSense Wireless Controller Motion Sensors\nA: id/bustype=0005\n"
           "A: id/vendor=054c\nA: id/product=0ce6\nA: properties=40\n\n"
           "P: " +
           hid + "/input/input" + i + "/event" + i + "\nN: input/event" + i +
           "\nE: DEVNAME=/dev/input/event" + i +
           "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_ACCELEROMETER=1\n"
           "E: ID_BUS=bluetooth\n\n";
}

// The node of an IIO device with the udev properties every IIO sensor gets (iio-sensor-
// proxy's rule adds its type); the driver's attributes follow.
inline QByteArray iioNode(const QByteArray &parent, int n, const QByteArray &attributes)
{
    const QByteArray i = QByteArray::number(n);
    return "P: " + parent + "/iio:device" + i + "\nN: iio:device" + i +
           "\nE: DEVNAME=/dev/iio:device" + i +
           "\nE: DEVTYPE=iio_device\nE: SUBSYSTEM=iio\nE: IIO_SENSOR_PROXY_TYPE=iio-poll-accel "
           "iio-buffer-accel\nE: SYSTEMD_WANTS=iio-sensor-proxy.service\n" +
           attributes + "\n";
}

// One scan element as iio_buffer_add_channel_sysfs() makes it: its switch, its place in the
// record and its type.
inline QByteArray scanElement(const QByteArray &channel, int index, const QByteArray &type,
                              bool on = false)
{
    return "A: scan_elements/" + channel + "_en=" + (on ? "1" : "0") + "\nA: scan_elements/" +
           channel + "_index=" + QByteArray::number(index) + "\nA: scan_elements/" + channel +
           "_type=" + type + "\n";
}

// A Chromebook's EC accelerometer as cros_ec_sensors_probe()
// (drivers/iio/common/cros_ec_sensors/cros_ec_sensors.c) registers it: raw and calibbias
// per axis; scale and sampling_frequency in info_mask_shared_by_all, so plain "scale" and
// "sampling_frequency"; the list cros_ec_sensors_core_read_avail() gives (off, the
// default 12.5 to 100 Hz of an accelerometer in get_default_min_max_freq()); id, and the
// label cros_ec_sensors_core_init() sets from the EC's location since Linux 6.0 (before,
// a "location" attribute: "base", "lid"). A 4 g range: cros_ec_sensors_read() gives
// 4 * 980665 / 10 / (10000 << 15) as IIO_VAL_FRACTIONAL, "0.001197100", 8192 units per g.
// An EC with a sensor FIFO feeds a software buffer with no trigger. The EC runs these two
// for its lid angle at 12.5 Hz.
inline const QByteArray crosEcScale = "0.001197100";
inline QByteArray crosEcAccel(int sensor, int n, const QByteArray &location,
                              const QByteArray (&raw)[3], bool beforeLinux60 = false)
{
    const QByteArray platform = crosEc(sensor);
    QByteArray attributes = "A: name=cros-ec-accel\nA: id=" + QByteArray::number(sensor) + "\n";
    attributes += beforeLinux60 ? "A: location=" + location + "\n"
                                : "A: label=accel-" +
                                      (location == "lid" ? QByteArray("display") : location) + "\n";
    for (int axis = 0; axis < 3; ++axis) {
        const QByteArray a = QByteArray(1, char('x' + axis));
        attributes += "A: in_accel_" + a + "_raw=" + raw[axis] + "\nA: in_accel_" + a +
                      "_calibbias=0\n" + scanElement("in_accel_" + a, axis, "le:s16/16>>0");
    }
    attributes += "A: scale=" + crosEcScale +
                  "\nA: sampling_frequency=12.500000\n"
                  "A: sampling_frequency_available=0.000000 12.500000 100.000000\n"
                  "A: hwfifo_timeout=0.000000\nA: hwfifo_watermark_max=1365\n"
                  "A: buffer/enable=0\nA: buffer/length=2\nA: buffer/watermark=1\n" +
                  scanElement("in_timestamp", 3, "le:s64/64>>0");
    return "P: " + platform +
           "\nE: DRIVER=cros-ec-sensors\nE: SUBSYSTEM=platform\n"
           "E: MODALIAS=platform:cros-ec-accel\n\n" +
           iioNode(platform, n, attributes);
}
// The EC's lid angle beside them (cros_ec_lid_angle.c): an IIO device, no accelerometer.
inline QByteArray crosEcLidAngle(int n)
{
    const QByteArray platform = "/devices/pci0000:00/0000:00:1f.0/PNP0C09:00/GOOG0004:00/"
                                "cros-ec-dev.1.auto/cros-ec-sensorhub.2.auto/"
                                "cros-ec-lid-angle.4.auto";
    return "P: " + platform + "\nE: DRIVER=cros-ec-lid-angle\nE: SUBSYSTEM=platform\n\n" +
           iioNode(platform, n, "A: name=cros-ec-lid-angle\nA: in_angl_raw=112\n");
}

// An accelerometer of a HID sensor hub as hid_accel_3d_probe()
// (drivers/iio/accel/hid-sensor-accel-3d.c) registers it: raw per axis; offset, scale,
// sampling_frequency and hysteresis in info_mask_shared_by_type (in_accel_scale ...); each
// value stored in 32 bits with the report field's size as real bits
// (accel_3d_adjust_channel_bit_mask()); the accel_3d-devN trigger hid_sensor_setup_trigger()
// names. The scale is hid_sensor_format_scale()'s for units of g at the report's exponent;
// sampling_frequency is 1000 / the report interval in ms (hid_sensor_read_samp_freq_value(),
// 0 when the hub leaves the interval at 0). Parent: the HID-SENSOR-200073.N.auto platform
// device sensor_hub_probe() (drivers/hid/hid-sensor-hub.c) adds under the hub's HID device,
// bound to hid_sensor_accel_3d. HID sensors follow Windows' axes: flat on a table z is -1 g.
inline QByteArray hidSensorAccel(const QByteArray &hubHid, int cell, int n, const QByteArray &scale,
                                 const QByteArray &valueType, const QByteArray &rate,
                                 const QByteArray (&raw)[3])
{
    const QByteArray i = QByteArray::number(n);
    const QByteArray platform = hubHid + "/HID-SENSOR-200073." + QByteArray::number(cell) + ".auto";
    QByteArray attributes = "A: name=accel_3d\n";
    for (int axis = 0; axis < 3; ++axis) {
        const QByteArray a = QByteArray(1, char('x' + axis));
        attributes += "A: in_accel_" + a + "_raw=" + raw[axis] + "\n" +
                      scanElement("in_accel_" + a, axis, valueType);
    }
    attributes += "A: in_accel_offset=0\nA: in_accel_scale=" + scale +
                  "\nA: in_accel_sampling_frequency=" + rate +
                  "\nA: in_accel_hysteresis=0.000000\nA: buffer/enable=0\nA: buffer/length=2\n"
                  "A: trigger/current_trigger=accel_3d-dev" +
                  i + "\n" + scanElement("in_timestamp", 3, "le:s64/64>>0");
    return "P: " + platform +
           "\nE: DRIVER=hid_sensor_accel_3d\nE: SUBSYSTEM=platform\n"
           "E: MODALIAS=platform:HID-SENSOR-200073\n\n" +
           iioNode(platform, n, attributes) + "P: " + platform + "/trigger" + i +
           "\nE: SUBSYSTEM=iio\nA: name=accel_3d-dev" + i + "\n\n";
}

// Sensor hubs, each as the HID device hid-sensor-hub binds (the path of the hub's HID device,
// then the devices above it). An ITE hub on the internal USB of a Lenovo Yoga 900 (hid-ids.h:
// USB_VENDOR_ID_ITE 0x048d, USB_DEVICE_ID_ITE_LENOVO_YOGA900 0x8396, in sensor_hub_devices[]
// with HID_SENSOR_HUB_ENUM_QUIRK); its port reads removable "unknown".
inline QByteArray iteYoga900Hub(int n)
{
    return "/devices/pci0000:00/0000:00:14.0/usb1/1-7/1-7:1.0/0003:048D:8396.00" +
           QByteArray::number(n);
}
inline QByteArray iteYoga900HubDevices(int n)
{
    const QByteArray usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-7";
    return "P: " + usb +
           "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: ID_VENDOR_ID=048d\n"
           "E: ID_MODEL_ID=8396\nA: idVendor=048d\nA: idProduct=8396\nA: removable=unknown\n\n"
           "P: " +
           usb +
           "/1-7:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nE: DRIVER=usbhid\n\n"
           "P: " +
           iteYoga900Hub(n) +
           "\nE: SUBSYSTEM=hid\nE: DRIVER=hid-sensor-hub\nE: HID_ID=0003:0000048D:00008396\n"
           "E: HID_NAME=ITE Tech. Inc. ITE Device\nE: "
           "MODALIAS=hid:b0003g0001v0000048Dp00008396\n\n";
}
// Intel's Integrated Sensor Hub: the ISHTP client of drivers/hid/intel-ish-hid/ish-hid
// makes a HID device on bus 0x1F (BUS_INTEL_ISHTP), 8087:0AC2.
inline QByteArray ishHub(int n)
{
    return "/devices/pci0000:00/0000:00:12.0/{33AECD58-B679-4E54-9BD9-A04D34F0C226}/"
           "001F:8087:0AC2.00" +
           QByteArray::number(n);
}
inline QByteArray ishHubDevices(int n)
{
    const QByteArray pci = "/devices/pci0000:00/0000:00:12.0";
    return "P: " + pci +
           "\nE: SUBSYSTEM=pci\nE: DRIVER=intel_ish_ipc\nE: PCI_ID=8086:A0FC\n\n"
           "P: " +
           pci +
           "/{33AECD58-B679-4E54-9BD9-A04D34F0C226}\nE: SUBSYSTEM=intel-ish-client\n"
           "E: DRIVER=ishtp-hid\n\n"
           "P: " +
           ishHub(n) +
           "\nE: SUBSYSTEM=hid\nE: DRIVER=hid-sensor-hub\nE: HID_ID=001F:00008087:00000AC2\n"
           "E: HID_NAME=hid-ishtp 8087:0AC2\n\n";
}
// AMD's Sensor Fusion Hub: amd_sfh makes one HID device per sensor on bus 0x20
// (BUS_AMD_SFH), 1022:0001, reporting every 80 ms (HID_DEFAULT_REPORT_INTERVAL) in 32-bit
// fields at unit exponent 0x0E (amd_sfh_hid_report_desc.h).
inline QByteArray amdSfhHub(int n)
{
    return "/devices/pci0000:00/0000:00:08.1/0000:04:00.7/0020:1022:0001.00" +
           QByteArray::number(n);
}
inline QByteArray amdSfhHubDevices(int n)
{
    const QByteArray pci = "/devices/pci0000:00/0000:00:08.1/0000:04:00.7";
    return "P: " + pci +
           "\nE: SUBSYSTEM=pci\nE: DRIVER=pcie_mp2_amd\nE: PCI_ID=1022:15E4\n\n"
           "P: " +
           amdSfhHub(n) +
           "\nE: SUBSYSTEM=hid\nE: DRIVER=hid-sensor-hub\nE: HID_ID=0020:00001022:00000001\n"
           "E: HID_NAME=hid-amdsfh 1022:0001\n\n";
}

// A combined accelerometer and gyroscope as bmi160_core.c registers it (BMI0160 on I2C):
// raw per axis, scale and sampling_frequency shared by type, 16-bit little-endian values;
// scan indexes follow its data registers, gyroscope (4-6) before accelerometer (7-9),
// timestamp 10; its data-ready trigger is bmi160-devN (bmi160_probe_trigger()). 2 g range:
// 0.000598 m/s² per unit; both run at 100 Hz. gyroOn: the gyroscope's channels left on in
// the buffer by another reader; running: that reader left the buffer enabled.
inline QByteArray bmi160(int n, bool gyroOn, bool running, const QByteArray (&accel)[3])
{
    const QByteArray i = QByteArray::number(n);
    const QByteArray client =
        "/devices/pci0000:00/0000:00:15.1/i2c_designware.1/i2c-1/i2c-BMI0160:0" + i.right(1);
    QByteArray attributes = "A: name=bmi160\n";
    for (int axis = 0; axis < 3; ++axis) {
        const QByteArray a = QByteArray(1, char('x' + axis));
        attributes += "A: in_accel_" + a + "_raw=" + accel[axis] + "\nA: in_anglvel_" + a +
                      "_raw=" + QByteArray::number(axis - 1) + "\n" +
                      scanElement("in_anglvel_" + a, 4 + axis, "le:s16/16>>0", gyroOn) +
                      scanElement("in_accel_" + a, 7 + axis, "le:s16/16>>0", running);
    }
    attributes += "A: in_accel_scale=0.000598\nA: in_anglvel_scale=0.001065\n"
                  "A: in_accel_sampling_frequency=100.000000\n"
                  "A: in_anglvel_sampling_frequency=100.000000\n"
                  "A: in_accel_sampling_frequency_available=0.78125 1.5625 3.125 6.25 12.5 25 "
                  "50 100 200 400 800 1600\n"
                  "A: in_accel_scale_available=0.000598 0.001197 0.002394 0.004788\n"
                  "A: buffer/enable=" +
                  QByteArray(running ? "1" : "0") +
                  "\nA: buffer/length=128\nA: trigger/current_trigger=bmi160-dev" + i + "\n" +
                  scanElement("in_timestamp", 10, "le:s64/64>>0", gyroOn || running);
    return "P: " + client +
           "\nE: DRIVER=bmi160_i2c\nE: SUBSYSTEM=i2c\nE: MODALIAS=acpi:BMI0160:BMI0160:\n\n" +
           iioNode(client, n, attributes);
}

} // namespace RealAccelerometers
