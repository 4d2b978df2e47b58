#pragma once

#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"
#include "Platform/Workspace.h"

#include <QSet>

#include <memory>

class X11Workspace;

// Running applications on GNOME Shell, through Joltmate's own Shell extension. An
// application is every window sharing one application id: the desktop-file id GNOME
// matched it to, else its GTK application id, its sandbox's app id or its class; windows
// with none are grouped by process. Hide minimises, unhide restores only what this
// workspace minimised, activate raises the application's most recently used window.
// While the extension does not answer (not turned on yet, the lock screen), the X11
// clients are still reached through Xwayland with EWMH on DISPLAY; Wayland windows are not.
class GnomeWorkspace : public Workspace {
public:
    using HiddenWindows = QSet<quint64>;

    explicit GnomeWorkspace(std::shared_ptr<GnomeShellExtension> extension);
    ~GnomeWorkspace() override;

    RunningApplications runningApplications() override;
    RunningApplications runningApplications(const QString &bundleIdentifier) override;
    // All lookups are answered from one list of the windows.
    QList<RunningApplications>
    lookUpRunningApplications(const QStringList &bundleIdentifiers) override;
    std::optional<QString> ownBundleIdentifier() const override;
    QCoro::Task<OpenApplicationResult> openApplication(QString path) override;

    int roundTrips() const;

private:
    // The Xwayland stand-in, or null without DISPLAY; says once what it cannot reach.
    X11Workspace *xwayland(const QString &why);
    RunningApplications group(const QList<GnomeShellExtension::Window> &windows);

    std::shared_ptr<GnomeShellExtension> m_extension;
    std::unique_ptr<X11Workspace> m_xwayland;
    std::shared_ptr<HiddenWindows> m_hiddenByUs = std::make_shared<HiddenWindows>();
    bool m_toldFailure = false;
};
