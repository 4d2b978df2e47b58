#pragma once

#include "Platform/SessionLock.h"

// Asks logind to lock this session (org.freedesktop.login1, session "auto", system bus)
// and falls back to the desktop's screen saver (org.freedesktop.ScreenSaver, session bus).
class DBusSessionLock : public SessionLock {
public:
    QCoro::Task<std::optional<QString>> lock() override;
};
