#pragma once

#include <cstddef>
#include <cstdint>

namespace HidReportDescriptor {

// Whether the descriptor opens a top-level application collection with this usage page and
// usage, as the kernel's HID core matches devices. Malformed input gives false.
bool hasApplicationCollection(const unsigned char *descriptor, std::size_t length,
                              std::uint16_t usagePage, std::uint16_t usage);

} // namespace HidReportDescriptor
