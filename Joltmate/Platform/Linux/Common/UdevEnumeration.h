/*
 * Walks the devices of one subsystem through libudev and lends them to a callback. The object owns
 * the udev context and the enumeration for its whole life, while a device pointer is valid only
 * during the callback. If libudev gives no context or enumeration, forEach visits nothing.
 */
#pragma once

#include <libudev.h>

// The devices of one subsystem, visited one by one.
class UdevEnumeration {
public:
    UdevEnumeration() = default;
    ~UdevEnumeration()
    {
        if (m_enumeration)
            udev_enumerate_unref(m_enumeration);
        if (m_context)
            udev_unref(m_context);
    }
    UdevEnumeration(const UdevEnumeration &) = delete;
    UdevEnumeration &operator=(const UdevEnumeration &) = delete;

    // Calls visit(device) for each device of the subsystem; the device is released after.
    template <typename Visit> void forEach(const char *subsystem, Visit visit)
    {
        if (!m_enumeration)
            return;
        // Matches add up on the enumeration, so use a new object for another subsystem.
        udev_enumerate_add_match_subsystem(m_enumeration, subsystem);
        udev_enumerate_scan_devices(m_enumeration);
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(m_enumeration))
        {
            udev_device *device =
                udev_device_new_from_syspath(m_context, udev_list_entry_get_name(entry));
            // A device can be unplugged between the scan and this lookup.
            if (!device)
                continue;
            visit(device);
            udev_device_unref(device);
        }
    }

private:
    // Declared before m_enumeration, whose initialiser reads it.
    udev *m_context = udev_new();
    udev_enumerate *m_enumeration = m_context ? udev_enumerate_new(m_context) : nullptr;
};
