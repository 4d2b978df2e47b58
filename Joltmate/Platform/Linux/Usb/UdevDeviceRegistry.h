#pragma once

#include "Platform/DeviceRegistry.h"

// The registry seen through libudev: a monitor on the "udev" netlink source, whose uevents
// have already passed udev's rules, so device properties are complete.
class UdevDeviceRegistry : public DeviceRegistry {
public:
    std::unique_ptr<DeviceNotificationPort> createNotificationPort(QString *failure) override;
    std::vector<USBDeviceInfo> attachedUSBDevices() const override;
};
