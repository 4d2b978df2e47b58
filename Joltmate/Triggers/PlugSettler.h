#pragma once

#include "Core/TriggerType.h"
#include "Core/USBDevice.h"

#include <QList>

#include <functional>
#include <optional>
#include <vector>

// One plug or one removal, as the settler hands it on: the devices it brought or took
// (never hubs).
struct SettledEvent {
    TriggerType type = TriggerType::usbConnect;
    QList<USBDevice> devices;

    friend bool operator==(const SettledEvent &, const SettledEvent &) = default;
};

// Turns a stream of usb_device uevents into one event per physical plug or removal. A plug
// is rarely one uevent: a USB 3 hub appears twice (its SuperSpeed half and its USB 2
// companion), a dock brings a controller, two root hubs, its internal hubs and its devices,
// spread over a second or more, and a device that re-enumerates (a boot loader handing over
// to its firmware, a modem switching mode) goes and comes back on the same port.
//
// - Hubs never make an event by themselves: a plug of hubs alone is handed on without
//   devices, once over, for whoever waits for a plug (the capture of a new rule's device).
// - Plug-ins: a device that arrives alone is handed on at once. Uevents that follow within
//   the window of the previous one belong to the same plug and are merged into it; only a
//   device a rule asks for is still handed on, as its own event. A plug that starts with a
//   hub (a hub or a dock) is handed on once it has been quiet for the window, with every
//   device it brought, or after longestSettleMs when it never goes quiet.
// - Removals are collected for exactly one window from the first one, so a removal is
//   never later than that, whatever else arrives; a plug-in on the port of a collected
//   removal is a re-enumeration, and both vanish.
//
// Pure logic over times the caller gives, in milliseconds of a monotonic clock.
class PlugSettler {
public:
    // Long enough to hold a USB 3 hub's two halves and the devices behind it together:
    // the hub driver debounces a new connection for at least 100 ms (HUB_DEBOUNCE_STABLE in
    // drivers/usb/core/hub.c), waits for port power (bPwrOn2PwrGood, up to 510 ms) and
    // resets the port before each child's uevent.
    static constexpr qint64 settlingWindowMs = 1000;
    // A plug that never goes quiet (a device re-enumerating in a loop behind a hub) is
    // handed on after this long all the same.
    static constexpr qint64 longestSettleMs = 3000;

    using RuleMatcher = std::function<bool(TriggerType, const USBDevice &)>;

    explicit PlugSettler(qint64 windowMs = settlingWindowMs, qint64 longestMs = longestSettleMs);

    // Devices for which a merged plug-in is still handed on, as its own event.
    void setRuleMatcher(RuleMatcher matcher) { m_ruleMatcher = std::move(matcher); }

    // Each returns what is to be handed on now, oldest first.
    std::vector<SettledEvent> added(const USBDevice &device, qint64 nowMs);
    std::vector<SettledEvent> removed(const USBDevice &device, qint64 nowMs);
    std::vector<SettledEvent> expire(qint64 nowMs);

    // When expire() next has something to do; nullopt when nothing is pending.
    std::optional<qint64> nextDeadline() const;
    // Forgets every open plug and removal (the watcher stopped).
    void reset();

    // Plug-ins recognised as re-enumerations so far, for diagnostics.
    int reenumerations() const { return m_reenumerations; }

private:
    struct PlugIn {
        bool open = false;
        bool handedOn = false;
        qint64 firstAt = 0;
        qint64 lastAt = 0;
        QList<USBDevice> devices;
    };
    struct Removal {
        bool open = false;
        qint64 closesAt = 0;
        QList<USBDevice> devices; // hubs too: their ports may come back
    };

    std::optional<qint64> plugInDeadline() const;

    qint64 m_window;
    qint64 m_longest;
    RuleMatcher m_ruleMatcher;
    PlugIn m_plugIn;
    Removal m_removal;
    int m_reenumerations = 0;
};
