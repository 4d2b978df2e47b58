/*
 * Climbs a udev device's chain of parents to tell plugged-in devices from built-in sensors.
 * isExternal() begins at the device itself and stops at the first sign of USB or Bluetooth, while
 * isOnSensorHub() begins at the parent and looks for a HID device.
 */
#include "Platform/Linux/Accelerometer/ExternalBus.h"

#include <cstring>

namespace ExternalBus {

namespace {

bool is(const char *value, const char *expected)
{
    // A missing udev value arrives as null and counts as no match.
    return value && std::strcmp(value, expected) == 0;
}

} // namespace

bool isExternal(udev_device *device)
{
    for (udev_device *d = device; d; d = udev_device_get_parent(d)) {
        const char *subsystem = udev_device_get_subsystem(d);
        if (is(subsystem, "usb") || is(subsystem, "bluetooth"))
            return true;
        const char *sysname = udev_device_get_sysname(d);
        if (is(subsystem, "hid") && sysname &&
            (std::strncmp(sysname, "0003:", 5) == 0 || std::strncmp(sysname, "0005:", 5) == 0))
            return true;
        if (is(subsystem, "input")) {
            const char *bus = udev_device_get_sysattr_value(d, "id/bustype");
            if (is(bus, "0003") || is(bus, "0005"))
                return true;
        }
    }
    return false;
}

bool isOnSensorHub(udev_device *device)
{
    for (udev_device *d = udev_device_get_parent(device); d; d = udev_device_get_parent(d)) {
        if (!is(udev_device_get_subsystem(d), "hid"))
            continue;
        // The driver link, or the DRIVER= the kernel puts in a bound device's uevent.
        const char *driver = udev_device_get_driver(d);
        if (!driver)
            driver = udev_device_get_property_value(d, "DRIVER");
        // The nearest HID ancestor decides alone; a different driver there gives false without
        // climbing further.
        return is(driver, "hid-sensor-hub");
    }
    return false;
}

} // namespace ExternalBus
