#pragma once

#include <libudev.h>

namespace ExternalBus {

// Whether the device hangs off USB or Bluetooth: a game controller (DualSense, DualShock,
// Joy-Con, Wii remote) or another plugged-in device, never the laptop's built-in sensor.
// Looks at every ancestor's subsystem, the HID bus in a HID device's name ("0003:" USB,
// "0005:" Bluetooth, also for Bluetooth HID through uhid) and an input device's bus type.
bool isExternal(udev_device *device);

// Whether the device hangs off a HID sensor hub (a HID device bound to hid-sensor-hub, as
// drivers/hid/hid-sensor-hub.c binds them on any bus): the laptop's own sensor even where
// the hub sits on internal USB (the ITE hubs of some Lenovo Yoga models, older Surface
// models). Game controllers' motion sensors are input devices of their own HID drivers
// (hid-playstation, hid-nintendo, hid-wiimote), never sensor-hub children. USB's
// "removable" attribute cannot tell: internal ports often read "unknown".
bool isOnSensorHub(udev_device *device);

} // namespace ExternalBus
