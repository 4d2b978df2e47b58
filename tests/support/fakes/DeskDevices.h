#pragma once

#include "Platform/DeviceRegistry.h"

// USB devices as the registry reports them on a laptop's Intel xHCI controller, with the
// strings `lsusb -v` and the hardware database give for these models.
namespace DeskDevices {

inline const QString controller = QStringLiteral("/devices/pci0000:00/0000:00:14.0/");

// A YubiKey 4 or 5 in its OTP+FIDO+CCID mode (1050:0407) on a port of the USB 2 root hub.
inline USBDeviceInfo yubiKey(const QString &port, const QString &serial)
{
    return {controller + "usb1/" + port,
            port,
            "1050",
            "0407",
            serial,
            "00",
            "Yubico.com",
            "Yubikey 4/5 OTP+U2F+CCID",
            "Yubico",
            "YubiKey OTP+FIDO+CCID"};
}

// A SanDisk Ultra stick on the SuperSpeed bus; its own strings start with a space.
inline USBDeviceInfo sanDiskUltra()
{
    return {controller + "usb2/2-1",
            "2-1",
            "0781",
            "5581",
            "4C530001230818115393",
            "00",
            "SanDisk Corp.",
            "Ultra",
            " USB",
            " SanDisk 3.2Gen1"};
}

// A Galaxy phone in MTP mode.
inline USBDeviceInfo galaxyPhone()
{
    return {controller + "usb1/1-3",
            "1-3",
            "04e8",
            "6860",
            "R58M41ABCDE",
            "00",
            "Samsung Electronics Co., Ltd",
            "Galaxy series, misc. (MTP mode)",
            "SAMSUNG",
            "SAMSUNG_Android"};
}

// The USB 2 root hub itself, which the registry lists too.
inline USBDeviceInfo rootHub()
{
    return {controller + "usb1",
            "usb1",
            "1d6b",
            "0002",
            "0000:00:14.0",
            "09",
            "Linux Foundation",
            "2.0 root hub",
            "Linux 6.1.0-17-amd64 xhci-hcd",
            "xHCI Host Controller"};
}

} // namespace DeskDevices
