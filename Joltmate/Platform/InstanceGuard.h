#pragma once

#include <QObject>
#include <QString>

// Keeps Joltmate to one instance per user session, so one slap never runs two actions. The
// first launch owns the instance; a later one hands its request to the first and ends.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    struct Claim {
        bool isFirst = true;
        // For a later launch: the one line it prints, and its exit code.
        QString message;
        int exitCode = 0;
    };

    using QObject::QObject;

    // Called once, before anything starts watching devices.
    virtual Claim claim() = 0;

    // The one way in to the settings window: --settings on the first launch and every later
    // launch end up here.
    void requestOpenSettings() { Q_EMIT openSettingsRequested(); }

Q_SIGNALS:
    void openSettingsRequested();
};
