/*
 * Merges device arrivals and departures into events through two records, one open plug and one
 * open removal, which can be open at the same time. added() and removed() call expire() first, so
 * whatever has fallen due is closed before the new device is judged against what remains. Nothing
 * here wakes by itself: the caller must call expire() again at nextDeadline(), with times that do
 * not go backwards.
 */
#include "Triggers/PlugSettler.h"

#include <algorithm>

namespace {

QList<USBDevice> withoutHubs(const QList<USBDevice> &devices)
{
    QList<USBDevice> result;
    for (const USBDevice &d : devices) {
        if (!d.isHub)
            result.append(d);
    }
    return result;
}

} // namespace

PlugSettler::PlugSettler(qint64 windowMs, qint64 longestMs)
    : m_window(windowMs), m_longest(longestMs)
{}

std::vector<SettledEvent> PlugSettler::added(const USBDevice &device, qint64 nowMs)
{
    std::vector<SettledEvent> out = expire(nowMs);

    if (m_removal.open) {
        const auto same = std::find_if(m_removal.devices.begin(), m_removal.devices.end(),
                                       [&](const USBDevice &d) { return d.port == device.port; });
        if (same != m_removal.devices.end()) {
            // The match is by port alone. The plug record is left untouched, so a re-enumeration
            // neither opens nor extends a plug. The removal stays open even when this empties it,
            // and then closes without an event.
            m_removal.devices.erase(same);
            ++m_reenumerations;
            return out;
        }
    }

    if (m_plugIn.open) {
        // A hub moves the quiet deadline on as well, though it is not listed among the devices.
        m_plugIn.lastAt = nowMs;
        if (device.isHub)
            return out;
        m_plugIn.devices.append(device);
        if (m_plugIn.handedOn) {
            if (m_ruleMatcher && m_ruleMatcher(TriggerType::usbConnect, device))
                out.push_back({TriggerType::usbConnect, {device}});
        } else if (nowMs - m_plugIn.firstAt >= m_longest) {
            // Reached when hubs alone kept the plug open past the limit, which plugInDeadline()
            // applies only once a device is present: with hubs at 0, 900, 1800 and 2700 ms, a
            // device at 3100 goes out at once.
            out.push_back({TriggerType::usbConnect, m_plugIn.devices});
            m_plugIn.handedOn = true;
        }
        return out;
    }

    m_plugIn = PlugIn{true, false, nowMs, nowMs, {}};
    if (!device.isHub) {
        m_plugIn.devices.append(device);
        m_plugIn.handedOn = true;
        out.push_back({TriggerType::usbConnect, {device}});
    }
    return out;
}

std::vector<SettledEvent> PlugSettler::removed(const USBDevice &device, qint64 nowMs)
{
    std::vector<SettledEvent> out = expire(nowMs);
    if (!m_removal.open)
        m_removal = Removal{true, nowMs + m_window, {}};
    m_removal.devices.append(device);
    return out;
}

std::optional<qint64> PlugSettler::plugInDeadline() const
{
    if (!m_plugIn.open)
        return std::nullopt;
    const qint64 quiet = m_plugIn.lastAt + m_window;
    if (m_plugIn.handedOn || m_plugIn.devices.isEmpty())
        return quiet;
    // With the default times, a hub at 0 and devices at 800, 1600 and 2400 ms would be quiet at
    // 3400, so the limit wins and the deadline is 3000.
    return std::min(quiet, m_plugIn.firstAt + m_longest);
}

std::vector<SettledEvent> PlugSettler::expire(qint64 nowMs)
{
    // Each due item in the order it fell due.
    std::vector<std::pair<qint64, SettledEvent>> due;
    if (const auto at = plugInDeadline(); at && nowMs >= *at) {
        // A plug of hubs alone is handed on without devices once it is over: only someone
        // waiting for a plug wants to hear of it.
        if (!m_plugIn.handedOn) {
            if (!m_plugIn.devices.isEmpty() || nowMs >= m_plugIn.lastAt + m_window)
                due.push_back({*at, {TriggerType::usbConnect, m_plugIn.devices}});
            m_plugIn.handedOn = !m_plugIn.devices.isEmpty();
        }
        // Quiet for a window: the plug is over. Otherwise it was handed on at its longest
        // and goes on merging what still comes.
        if (nowMs >= m_plugIn.lastAt + m_window)
            m_plugIn = PlugIn{};
    }
    if (m_removal.open && nowMs >= m_removal.closesAt) {
        const QList<USBDevice> devices = withoutHubs(m_removal.devices);
        if (!devices.isEmpty())
            due.push_back({m_removal.closesAt, {TriggerType::usbDisconnect, devices}});
        m_removal = Removal{};
    }
    // A late call can find both due: a removal that closed at 1500 goes before a plug due at 1800.
    // On a tie the plug stays first.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<SettledEvent> out;
    for (auto &item : due)
        out.push_back(std::move(item.second));
    return out;
}

std::optional<qint64> PlugSettler::nextDeadline() const
{
    std::optional<qint64> at = plugInDeadline();
    if (m_removal.open && (!at || m_removal.closesAt < *at))
        at = m_removal.closesAt;
    return at;
}

void PlugSettler::reset()
{
    // The rule matcher and the re-enumeration count survive a reset.
    m_plugIn = PlugIn{};
    m_removal = Removal{};
}
