#pragma once

#include <libudev.h>

namespace ExternalBus {

// Whether the device hangs off USB or Bluetooth: a game controller (DualSense, DualShock,
// Joy-Con, Wii remote) or another plugged-in device, never the laptop's built-in sensor.
// Looks at every ancestor's subsystem, the HID bus in a HID device's name ("0003:" USB,
// "0005:" Bluetooth, also for Bluetooth HID through uhid) and an input device's bus type.
bool isExternal(udev_device *device);

} // namespace ExternalBus
