#pragma once

#include "Platform/SessionLock.h"

// Asks logind to lock this session (org.freedesktop.login1, session "auto", system bus)
// and checks that something did lock it (LockedHint, or the screen saver's GetActive);
// else falls back to the desktop's screen saver (org.freedesktop.ScreenSaver, session
// bus), then to `xdg-screensaver lock`. The failure names every attempt.
class DBusSessionLock : public SessionLock {
public:
    QCoro::Task<std::optional<QString>> lock() override;
};
