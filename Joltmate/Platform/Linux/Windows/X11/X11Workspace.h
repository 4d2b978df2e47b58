#pragma once

#include "Platform/Workspace.h"

#include <QByteArray>
#include <QSet>

#include <xcb/xcb.h>

#include <memory>

class X11Connection;

// Running applications over X11 with EWMH. An application is every managed client
// window that shares one application id: the desktop-file id (_GTK_APPLICATION_ID,
// _KDE_NET_WM_DESKTOP_FILE), else the WM_CLASS class, whatever process owns the window
// (xterm and mpv run one process per window). Windows without any id are grouped by
// process, else by client leader. This process's own windows carry ownBundleIdentifier().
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
    // Sends every lookup's requests before reading any reply: two waits for the server in
    // all, however many identifiers.
    QList<RunningApplications>
    lookUpRunningApplications(const QStringList &bundleIdentifiers) override;
    // Every request of a panic run in one write to the server.
    QList<bool> hideEach(const RunningApplications &apps) override;
    void unhideAndActivateEach(const RunningApplications &apps) override;
    std::optional<QString> ownBundleIdentifier() const override;
    QCoro::Task<OpenApplicationResult> openApplication(QString path) override;

    bool isConnected() const { return m_connection != nullptr; }
    int roundTrips() const;

    // The windows this workspace iconified and has not brought back: unhide shows only
    // these, so a window the user had minimised stays minimised.
    using HiddenWindows = QSet<xcb_window_t>;

private:
    struct PendingWindows;

    bool ensureConnection();
    xcb_get_property_cookie_t requestClientList();
    QList<uint32_t> takeClientList(xcb_get_property_cookie_t cookie);
    PendingWindows requestWindows(const QList<uint32_t> &ids);
    QList<Window> takeWindows(PendingWindows &pending);
    RunningApplications group(const QList<Window> &windows);

    std::shared_ptr<X11Connection> m_connection;
    std::shared_ptr<HiddenWindows> m_hiddenByUs = std::make_shared<HiddenWindows>();
    QString m_connectionError;
    bool m_toldMissing = false;
    bool m_toldNoClientList = false;
    QByteArray m_hostName;
};
