#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Locks the user's session at once.
class SessionLock {
public:
    virtual ~SessionLock() = default;

    // Empty once the request has been accepted, else the failure naming its cause.
    virtual QCoro::Task<std::optional<QString>> lock() = 0;
};
