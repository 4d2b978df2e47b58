#pragma once

#include "Platform/Workspace.h"

// The workspace of a Wayland session, where no common protocol lets one client list,
// hide or raise another's windows: the list of applications is empty (panic hides
// nothing and still mutes), and opening an application always launches it. Says so
// once, naming the session.
class WaylandWorkspace : public Workspace {
public:
    explicit WaylandWorkspace(QString session);

    RunningApplications runningApplications() override;
    RunningApplications runningApplications(const QString &bundleIdentifier) override;
    std::optional<QString> ownBundleIdentifier() const override;
    std::optional<QString> windowControlUnavailable() const override;
    QCoro::Task<OpenApplicationResult> openApplication(QString path) override;

private:
    void tellUnavailable();

    QString m_session;
    bool m_told = false;
};
