#pragma once

#include <QObject>
#include <QPoint>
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
    // The desktop's own stand-in for a tray icon was clicked at this point on screen.
    void requestPanelAt(QPoint point) { Q_EMIT panelRequested(point); }

Q_SIGNALS:
    void openSettingsRequested();
    void panelRequested(QPoint point);
};
