#pragma once

#include "Platform/Workspace.h"

#include <QSet>

#include <memory>

class KWinScripts;

// Running applications on KDE Plasma's KWin (Wayland), through KWin scripts. An
// application is every window sharing one application id (the desktop-file name, else the
// resource class); windows without one are grouped by process. Hide minimises, unhide
// restores only what this workspace minimised, activate makes a window KWin's active one.
class KWinWorkspace : public Workspace {
public:
    struct Window {
        QString id; // KWin's internalId
        std::optional<QString> appId;
        QString resourceName;
        uint32_t pid = 0;
        bool normal = true;
        bool skipTaskbar = false;
        bool minimized = false;
    };
    using HiddenWindows = QSet<QString>;

    explicit KWinWorkspace(std::shared_ptr<KWinScripts> scripts);
    ~KWinWorkspace() override;

    RunningApplications runningApplications() override;
    RunningApplications runningApplications(const QString &bundleIdentifier) override;
    // All lookups are answered from one list of the windows.
    QList<RunningApplications>
    lookUpRunningApplications(const QStringList &bundleIdentifiers) override;
    // One script for all the applications of a panic run.
    QList<bool> hideEach(const RunningApplications &apps) override;
    void unhideAndActivateEach(const RunningApplications &apps) override;
    std::optional<QString> ownBundleIdentifier() const override;
    QCoro::Task<OpenApplicationResult> openApplication(QString path) override;

    int roundTrips() const;

private:
    std::optional<QList<Window>> readWindows();
    RunningApplications group(const QList<Window> &windows);

    std::shared_ptr<KWinScripts> m_scripts;
    std::shared_ptr<HiddenWindows> m_hiddenByUs = std::make_shared<HiddenWindows>();
    bool m_toldFailure = false;
};
