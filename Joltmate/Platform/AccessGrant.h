#pragma once

#include <QString>

#include <QCoroTask>

struct AccessGrantResult {
    enum class Outcome {
        granted,
        // The administrator's password dialog was dismissed.
        cancelled,
        // polkit refused, or no password dialog (authentication agent) runs.
        notAuthorized,
        // Nothing on this system can ask for the administrator's password.
        toolMissing,
        // The helper ran and could not install or apply the rule.
        helperFailed,
    };
    Outcome outcome = Outcome::helperFailed;
    // Short and readable, for the welcome window's row; empty when granted.
    QString message;
};

// Grants this user read access to the accelerometer's device nodes, asking for the
// administrator's password. Never blocks the calling thread.
class AccessGrant {
public:
    virtual ~AccessGrant() = default;

    virtual QCoro::Task<AccessGrantResult> grantAccelerometerAccess() = 0;
};
