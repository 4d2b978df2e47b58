#pragma once

#include "Platform/Workspace.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <memory>

class X11Connection;

// Running applications over X11 with EWMH. An application instance is the managed
// client windows of one process (by _NET_WM_PID, else by client leader) that share one
// application id: the desktop-file id (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE),
// else the WM_CLASS class. This process's own windows carry ownBundleIdentifier().
class X11Workspace : public Workspace {
public:
    struct Window {
        xcb_window_t id = XCB_WINDOW_NONE;
        std::optional<QString> appId;
        QByteArray wmInstance;
        QByteArray wmClass;
        QByteArray clientMachine;
        uint32_t pid = 0;
        xcb_window_t leader = XCB_WINDOW_NONE;
        bool normal = true;
        bool skipTaskbar = false;
        bool iconified = false;
    };

    // Without a display every list is empty and every open request fails, each with a
    // clear message.
    X11Workspace();
    ~X11Workspace() override;

    RunningApplications runningApplications() override;
    RunningApplications runningApplications(const QString &bundleIdentifier) override;
    std::optional<QString> ownBundleIdentifier() const override;
    QCoro::Task<OpenApplicationResult> openApplication(QString path) override;

    bool isConnected() const { return m_connection != nullptr; }
    int roundTrips() const;

private:
    bool ensureConnection();
    QList<Window> clientWindows();

    std::shared_ptr<X11Connection> m_connection;
    QString m_connectionError;
    bool m_toldMissing = false;
    bool m_toldNoClientList = false;
    QByteArray m_hostName;
};
