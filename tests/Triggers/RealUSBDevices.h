#pragma once

// umockdev descriptions of real USB devices as the kernel and udev present them: the
// attributes of drivers/usb/core/sysfs.c, the uevent properties of drivers/usb/core/driver.c
// (usb_uevent: PRODUCT as idVendor/idProduct/bcdDevice in hex without leading zeros, TYPE as
// class/subclass/protocol in decimal) and drivers/usb/core/usb.c (usb_dev_uevent: BUSNUM,
// DEVNUM; usb_devnode: bus/usb/BBB/DDD), and what udev's 50-udev-default.rules add through
// its usb_id and hwdb builtins (ID_VENDOR*, ID_MODEL*, ID_SERIAL*, ID_USB_INTERFACES, and the
// *_FROM_DATABASE names exactly as Debian 12's 20-usb-vendor-model.hwdb has them). Descriptor
// values are those the devices report (lsusb -v).

#include <QByteArray>
#include <QList>

namespace RealUSBDevices {

struct Device {
    QByteArray path; // sysfs path, without /sys
    QByteArray vendorId, productId, bcdDevice;
    int deviceClass = 0, subClass = 0, protocol = 0;
    QByteArray manufacturer, product, serial; // empty: the descriptor has no such string
    QByteArray vendorFromDatabase, modelFromDatabase;
    QByteArray speed, version;
    int busnum = 1, devnum = 1;
    QByteArray interfaces; // ID_USB_INTERFACES
    int maxchild = 0;
};

inline QByteArray hexWithoutZeros(const QByteArray &hex)
{
    return QByteArray::number(hex.toInt(nullptr, 16), 16);
}

// udev's encoding of a descriptor string (\x20 for a space) and its plain form (spaces
// as '_', leading and trailing ones dropped).
inline QByteArray encoded(const QByteArray &s)
{
    QByteArray out;
    for (char c : s)
        out += c == ' ' ? QByteArray("\\x20") : QByteArray(1, c);
    return out;
}
inline QByteArray plain(const QByteArray &s)
{
    QByteArray t = s.trimmed();
    t.replace(' ', '_');
    return t;
}

inline QByteArray describe(const Device &d)
{
    const QByteArray bus = QByteArray::number(d.busnum).rightJustified(3, '0');
    const QByteArray dev = QByteArray::number(d.devnum).rightJustified(3, '0');
    const QByteArray idVendor = d.manufacturer.isEmpty() ? d.vendorId : plain(d.manufacturer);
    const QByteArray idModel = d.product.isEmpty() ? d.productId : plain(d.product);
    QByteArray s =
        "P: " + d.path + "\nE: DEVNAME=/dev/bus/usb/" + bus + "/" + dev +
        "\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: PRODUCT=" + hexWithoutZeros(d.vendorId) + "/" +
        hexWithoutZeros(d.productId) + "/" + hexWithoutZeros(d.bcdDevice) +
        "\nE: TYPE=" + QByteArray::number(d.deviceClass) + "/" + QByteArray::number(d.subClass) +
        "/" + QByteArray::number(d.protocol) + "\nE: BUSNUM=" + bus + "\nE: DEVNUM=" + dev +
        "\nE: MAJOR=189\nE: MINOR=" + QByteArray::number((d.busnum - 1) * 128 + d.devnum - 1) +
        "\nE: SUBSYSTEM=usb\nE: ID_BUS=usb\nE: ID_VENDOR=" + idVendor +
        "\nE: ID_VENDOR_ENC=" + encoded(d.manufacturer) + "\nE: ID_VENDOR_ID=" + d.vendorId +
        "\nE: ID_MODEL=" + idModel + "\nE: ID_MODEL_ENC=" + encoded(d.product) +
        "\nE: ID_MODEL_ID=" + d.productId + "\nE: ID_REVISION=" + d.bcdDevice +
        "\nE: ID_SERIAL=" + idVendor + "_" + idModel +
        (d.serial.isEmpty() ? QByteArray() : "_" + plain(d.serial)) +
        "\nE: ID_USB_INTERFACES=" + d.interfaces + "\n";
    if (!d.serial.isEmpty())
        s += "E: ID_SERIAL_SHORT=" + plain(d.serial) + "\n";
    if (!d.vendorFromDatabase.isEmpty())
        s += "E: ID_VENDOR_FROM_DATABASE=" + d.vendorFromDatabase + "\n";
    if (!d.modelFromDatabase.isEmpty())
        s += "E: ID_MODEL_FROM_DATABASE=" + d.modelFromDatabase + "\n";
    const auto hex2 = [](int v) { return QByteArray::number(v, 16).rightJustified(2, '0'); };
    s += "A: idVendor=" + d.vendorId + "\nA: idProduct=" + d.productId +
         "\nA: bcdDevice=" + d.bcdDevice + "\nA: bDeviceClass=" + hex2(d.deviceClass) +
         "\nA: bDeviceSubClass=" + hex2(d.subClass) + "\nA: bDeviceProtocol=" + hex2(d.protocol) +
         "\nA: busnum=" + QByteArray::number(d.busnum) +
         "\nA: devnum=" + QByteArray::number(d.devnum) + "\nA: speed=" + d.speed +
         "\nA: version=" + d.version + "\nA: maxchild=" + QByteArray::number(d.maxchild) +
         "\nA: authorized=1\nA: bNumConfigurations=1\n";
    if (!d.manufacturer.isEmpty())
        s += "A: manufacturer=" + d.manufacturer + "\n";
    if (!d.product.isEmpty())
        s += "A: product=" + d.product + "\n";
    if (!d.serial.isEmpty())
        s += "A: serial=" + d.serial + "\n";
    return s + "\n";
}

// xHCI root hubs: the USB 2 bus and its SuperSpeed twin (drivers/usb/host/xhci-plat and
// xhci-pci register a shared HCD), class 9 from the kernel's own descriptor
// (drivers/usb/core/hcd.c, usb2_rh_dev_descriptor / usb3_rh_dev_descriptor), the
// controller's PCI address as serial.
inline Device rootHub(const QByteArray &controller, int bus, bool superSpeed)
{
    return Device{controller + "/usb" + QByteArray::number(bus),
                  "1d6b",
                  superSpeed ? "0003" : "0002",
                  "0601",
                  9,
                  0,
                  superSpeed ? 3 : 1,
                  "Linux 6.1.0-17-amd64 xhci-hcd",
                  "xHCI Host Controller",
                  controller.mid(controller.lastIndexOf('/') + 1),
                  "Linux Foundation",
                  superSpeed ? "3.0 root hub" : "2.0 root hub",
                  superSpeed ? "5000" : "480",
                  superSpeed ? " 3.00" : " 2.00",
                  bus,
                  1,
                  ":090000:",
                  superSpeed ? 4 : 12};
}

inline const QByteArray laptopController = "/devices/pci0000:00/0000:00:14.0";

// YubiKey 5 NFC, with its serial made visible on USB (ykpersonalize -o serial-usb-visible):
// OTP keyboard, FIDO HID and CCID interfaces.
inline Device yubiKey(const QByteArray &port, const QByteArray &serial, int devnum)
{
    return Device{laptopController + "/usb1/" + port,
                  "1050",
                  "0407",
                  "0543",
                  0,
                  0,
                  0,
                  "Yubico",
                  "YubiKey OTP+FIDO+CCID",
                  serial,
                  "Yubico.com",
                  "Yubikey 4/5 OTP+U2F+CCID",
                  "12",
                  " 2.00",
                  1,
                  devnum,
                  ":030101:030000:0b0000:"};
}

// VIA Labs VL817 USB 3 hub: its USB 2 half on the laptop's USB 2 bus, its SuperSpeed half
// on the SuperSpeed bus, both on physical port 1. The hardware database knows the vendor,
// not these two models.
inline Device vl817Usb2(int devnum)
{
    return Device{laptopController + "/usb1/1-1",
                  "2109",
                  "2817",
                  "0473",
                  9,
                  0,
                  2,
                  "VIA Labs, Inc.",
                  "USB2.0 Hub",
                  "000000000",
                  "VIA Labs, Inc.",
                  {},
                  "480",
                  " 2.10",
                  1,
                  devnum,
                  ":090001:090002:",
                  4};
}
inline Device vl817SuperSpeed(int devnum)
{
    return Device{laptopController + "/usb2/2-1",
                  "2109",
                  "0817",
                  "0473",
                  9,
                  0,
                  3,
                  "VIA Labs, Inc.",
                  "USB3.0 Hub",
                  "000000000",
                  "VIA Labs, Inc.",
                  {},
                  "5000",
                  " 3.20",
                  2,
                  devnum,
                  ":090000:",
                  4};
}

// SanDisk Ultra flash drive: the descriptor's manufacturer string really is " USB", with
// its leading space; usb.ids knows it as "Ultra".
inline Device sanDiskUltra(const QByteArray &path, const QByteArray &serial, int bus, int devnum)
{
    return Device{path,
                  "0781",
                  "5581",
                  "0100",
                  0,
                  0,
                  0,
                  " USB",
                  " SanDisk 3.2Gen1",
                  serial,
                  "SanDisk Corp.",
                  "Ultra",
                  "5000",
                  " 3.20",
                  bus,
                  devnum,
                  ":080650:"};
}

// A Thunderbolt 3 dock: its own xHCI controller behind the Thunderbolt PCIe bridge (two
// root hubs), a Realtek RTS5411 hub (USB 2 and SuperSpeed halves), and behind it the
// dock's RTL8153 ethernet, its C-Media audio and a Logitech receiver plugged into it.
inline const QByteArray dockController =
    "/devices/pci0000:00/0000:00:1c.4/0000:05:00.0/0000:06:02.0/0000:3a:00.0";
inline QList<Device> dockPlugOrder()
{
    const QByteArray hub2 = dockController + "/usb3/3-1";
    const QByteArray hub3 = dockController + "/usb4/4-1";
    return {
        rootHub(dockController, 3, false),
        rootHub(dockController, 4, true),
        Device{hub2,
               "0bda",
               "5411",
               "0101",
               9,
               0,
               2,
               "Generic",
               "4-Port USB 2.0 Hub",
               {},
               "Realtek Semiconductor Corp.",
               "RTS5411 Hub",
               "480",
               " 2.10",
               3,
               2,
               ":090001:090002:",
               4},
        Device{hub3,
               "0bda",
               "0411",
               "0101",
               9,
               0,
               3,
               "Generic",
               "4-Port USB 3.0 Hub",
               {},
               "Realtek Semiconductor Corp.",
               "Hub",
               "5000",
               " 3.20",
               4,
               2,
               ":090000:",
               4},
        Device{hub3 + "/4-1.1", "0bda", "8153", "3100", 0, 0, 0, "Realtek", "USB 10/100/1000 LAN",
               "001000001", "Realtek Semiconductor Corp.", "RTL8153 Gigabit Ethernet Adapter",
               "5000", " 3.00", 4, 3, ":ffff00:020600:0a0000:"},
        Device{hub2 + "/3-1.2",
               "0d8c",
               "0014",
               "0100",
               0,
               0,
               0,
               "C-Media Electronics Inc.",
               "USB Audio Device",
               {},
               "C-Media Electronics, Inc.",
               "Audio Adapter (Unitek Y-247A)",
               "12",
               " 1.10",
               3,
               3,
               ":010100:010200:030000:"},
        Device{hub2 + "/3-1.3",
               "046d",
               "c52b",
               "1211",
               0,
               0,
               0,
               "Logitech",
               "USB Receiver",
               {},
               "Logitech, Inc.",
               "Unifying Receiver",
               "12",
               " 2.00",
               3,
               4,
               ":030101:030102:030000:"},
    };
}

// Huawei E3372 LTE stick: it arrives as a CD-ROM (mass-storage mode, 12d1:1f01) and, once
// usb_modeswitch has sent its switch message, leaves and comes back on the same port as a
// network card (12d1:14dc).
inline Device e3372Storage(int devnum)
{
    return Device{laptopController + "/usb1/1-4",
                  "12d1",
                  "1f01",
                  "0102",
                  0,
                  0,
                  0,
                  "HUAWEI_MOBILE",
                  "HUAWEI_MOBILE",
                  "0123456789ABCDEF",
                  "Huawei Technologies Co., Ltd.",
                  "E353/E3131 (Mass storage mode)",
                  "480",
                  " 2.00",
                  1,
                  devnum,
                  ":080650:"};
}
inline Device e3372HiLink(int devnum)
{
    return Device{laptopController + "/usb1/1-4",
                  "12d1",
                  "14dc",
                  "0102",
                  0,
                  0,
                  0,
                  "HUAWEI_MOBILE",
                  "HUAWEI_MOBILE",
                  {},
                  "Huawei Technologies Co., Ltd.",
                  "E3372 LTE/UMTS/GSM HiLink Modem/Networkcard",
                  "480",
                  " 2.00",
                  1,
                  devnum,
                  ":020600:0a0000:080650:"};
}

} // namespace RealUSBDevices
