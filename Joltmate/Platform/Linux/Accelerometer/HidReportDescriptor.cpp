/*
 * Walks the items of a HID report descriptor in one forward pass and answers at the first matching
 * top-level application collection. The state is small: the current usage page with its pushed
 * copies, the first pending usage and the collection depth. isVendorAccelerometer() compares the
 * opening bytes before it runs that walk.
 */
#include "Platform/Linux/Accelerometer/HidReportDescriptor.h"

#include <algorithm>
#include <iterator>

namespace HidReportDescriptor {

namespace {
constexpr unsigned char typeMain = 0, typeGlobal = 1, typeLocal = 2;
constexpr unsigned char tagCollection = 0xA, tagEndCollection = 0xC;
constexpr unsigned char tagUsagePage = 0x0, tagPush = 0xA, tagPop = 0xB;
constexpr unsigned char tagUsage = 0x0;
constexpr std::uint32_t collectionApplication = 0x01;
constexpr int maxPushDepth = 16;
constexpr unsigned char accelerometerOpening[] = {0x06, 0x00, 0xFF, 0x09, 0x03, 0xA1, 0x01};
} // namespace

bool isVendorAccelerometer(const unsigned char *descriptor, std::size_t length)
{
    // The length test comes first, so the comparison never reads past a short descriptor.
    return length >= sizeof accelerometerOpening &&
           std::equal(std::begin(accelerometerOpening), std::end(accelerometerOpening),
                      descriptor) &&
           hasApplicationCollection(descriptor, length, 0xFF00, 3);
}

bool hasApplicationCollection(const unsigned char *descriptor, std::size_t length,
                              std::uint16_t usagePage, std::uint16_t usage)
{
    std::uint32_t page = 0;
    std::uint32_t pageStack[maxPushDepth];
    int pushed = 0;
    // The first usage of the pending local items: it names the next collection.
    bool haveUsage = false;
    std::uint32_t firstUsage = 0;
    bool firstUsageExtended = false;
    int depth = 0;

    std::size_t i = 0;
    while (i < length) {
        const unsigned char prefix = descriptor[i];
        if (prefix == 0xFE) { // long item: size byte, tag byte, data
            if (i + 2 >= length)
                return false;
            // Three header bytes plus the data: a size byte of 5 moves on by 8.
            i += 3 + descriptor[i + 1];
            continue;
        }
        // The size code 3 stands for four bytes; 0 to 2 are literal.
        const std::size_t size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        if (i + 1 + size > length)
            return false;
        std::uint32_t data = 0;
        // Data is little-endian: bytes 0x00 0xFF give 0xFF00.
        for (std::size_t b = 0; b < size; ++b)
            data |= std::uint32_t(descriptor[i + 1 + b]) << (8 * b);
        // Prefix 0xA1 splits into size 1, type 0 (main) and tag 0xA (collection).
        const unsigned char type = (prefix >> 2) & 0x3;
        const unsigned char tag = prefix >> 4;
        i += 1 + size;

        if (type == typeGlobal) {
            if (tag == tagUsagePage) {
                page = data;
            } else if (tag == tagPush) {
                // The stack is fixed, so a seventeenth nested push ends the walk instead of
                // writing past it.
                if (pushed == maxPushDepth)
                    return false;
                pageStack[pushed++] = page;
            } else if (tag == tagPop) {
                if (pushed == 0)
                    return false;
                page = pageStack[--pushed];
            }
        } else if (type == typeLocal) {
            if (tag == tagUsage && !haveUsage) {
                haveUsage = true;
                firstUsage = data;
                firstUsageExtended = size == 4;
            }
        } else if (type == typeMain) {
            if (tag == tagCollection) {
                if (depth == 0 && data == collectionApplication && haveUsage) {
                    // A four-byte usage carries its own page in the high half.
                    const std::uint32_t fullPage = firstUsageExtended ? firstUsage >> 16 : page;
                    // For a four-byte usage 0xFF000003 the page is 0xFF00 and the id 3.
                    const std::uint32_t id = firstUsage & 0xFFFF;
                    if (fullPage == usagePage && id == usage)
                        return true;
                }
                // Collections of every type add depth, so one nested in another is never matched.
                ++depth;
            } else if (tag == tagEndCollection) {
                // A surplus end item is ignored, which keeps depth from going negative.
                if (depth > 0)
                    --depth;
            }
            haveUsage = false; // local items last until the next main item
        }
    }
    return false;
}

} // namespace HidReportDescriptor
