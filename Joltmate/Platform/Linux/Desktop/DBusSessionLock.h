#pragma once

#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/SessionLock.h"

#include <memory>

// Asks logind to lock this session (org.freedesktop.login1, session "auto", system bus)
// and checks that something did lock it (LockedHint, or the screen saver's GetActive);
// else falls back to the desktop's screen saver (org.freedesktop.ScreenSaver, session
// bus), then to `xdg-screensaver lock`. The failure names every attempt.
class DBusSessionLock : public SessionLock {
public:
    explicit DBusSessionLock(std::shared_ptr<DBusBuses> buses = DBusBuses::shared());
    QCoro::Task<std::optional<QString>> lock() override;

private:
    std::shared_ptr<DBusBuses> m_buses;
};
