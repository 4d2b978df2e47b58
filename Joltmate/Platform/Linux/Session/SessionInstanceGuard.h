#pragma once

#include "Platform/InstanceGuard.h"

#include <QDBusContext>

#include <memory>

class InstanceLockFile;

// The first Joltmate of a session owns the session-bus name com.joltmate.Joltmate and
// exports OpenSettings on /com/joltmate/Joltmate; a later launch calls it and ends. The
// bus decides between launches at the same moment. A lock file in the runtime folder
// covers launches without a session bus, so even a mix of both never runs two monitors.
// GNOME Shell's top-bar icon (Joltmate's extension, where no tray exists) asks for the
// panel with OpenPanelAt; only the Shell may.
class SessionInstanceGuard : public InstanceGuard, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.joltmate.Joltmate")

public:
    static constexpr auto serviceName = "com.joltmate.Joltmate";
    static constexpr auto objectPath = "/com/joltmate/Joltmate";

    explicit SessionInstanceGuard(QString lockFilePath, QObject *parent = nullptr);
    ~SessionInstanceGuard() override;

    Claim claim() override;

public Q_SLOTS:
    // Called by a later launch over the bus.
    Q_SCRIPTABLE void OpenSettings();
    // Called by GNOME Shell when Joltmate's top-bar icon is clicked, at the pointer.
    Q_SCRIPTABLE void OpenPanelAt(int x, int y);

private:
    QString m_lockFilePath;
    std::unique_ptr<InstanceLockFile> m_lock;
};
