#pragma once

#include <cstddef>
#include <cstdint>

namespace HidReportDescriptor {

// Whether the descriptor opens a top-level application collection with this usage page and
// usage, as the kernel's HID core matches devices. Malformed input gives false.
bool hasApplicationCollection(const unsigned char *descriptor, std::size_t length,
                              std::uint16_t usagePage, std::uint16_t usage);

// Whether this is the built-in sensor the hidraw backend reads: the descriptor opens with its
// vendor-defined collection, Usage Page (0xFF00), Usage (3), Collection (Application), in
// exactly these bytes. 70-joltmate-accelerometer.rules grants access by the same test, so a
// keyboard holding such a collection anywhere later is neither read nor opened to the user.
bool isVendorAccelerometer(const unsigned char *descriptor, std::size_t length);

} // namespace HidReportDescriptor
