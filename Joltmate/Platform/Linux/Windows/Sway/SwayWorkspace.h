#pragma once

#include "Platform/Linux/Windows/Sway/SwayTree.h"
#include "Platform/Workspace.h"

#include <QHash>

#include <memory>

class SwayIpc;

// Running applications on sway, through its IPC. An application is every view sharing one
// app_id (an Xwayland view's X11 class); views without one are grouped by process. sway has
// no minimised state: hiding moves a view to the scratchpad, and showing takes it back to
// the workspace it came from, tiled again if it was. This process's own views carry
// ownBundleIdentifier().
class SwayWorkspace : public Workspace {
public:
    explicit SwayWorkspace(std::shared_ptr<SwayIpc> ipc);
    ~SwayWorkspace() override;

    RunningApplications runningApplications() override;
    RunningApplications runningApplications(const QString &bundleIdentifier) override;
    // All lookups are answered from one read of the tree.
    QList<RunningApplications>
    lookUpRunningApplications(const QStringList &bundleIdentifiers) override;
    // One IPC message for all the applications of a panic run.
    QList<bool> hideEach(const RunningApplications &apps) override;
    void unhideAndActivateEach(const RunningApplications &apps) override;
    std::optional<QString> ownBundleIdentifier() const override;
    QCoro::Task<OpenApplicationResult> openApplication(QString path) override;

    int roundTrips() const;

    // Where each view this workspace moved to the scratchpad came from; unhide brings back
    // only these, so a view the user had put there stays there.
    struct Origin {
        QString workspace;
        bool tiled = true;
        QRect rect;             // a floating view's place and size
        QList<qint64> siblings; // a tiled view's neighbours in order, itself among them
    };
    using HiddenViews = QHash<qint64, Origin>;

private:
    bool ensureConnection();
    std::optional<QList<SwayTree::View>> readViews();
    RunningApplications group(const QList<SwayTree::View> &views);

    std::shared_ptr<SwayIpc> m_ipc;
    std::shared_ptr<HiddenViews> m_hiddenByUs = std::make_shared<HiddenViews>();
    // The views of the last read of the tree.
    std::shared_ptr<QSet<qint64>> m_present = std::make_shared<QSet<qint64>>();
    bool m_toldBroken = false;
};
