#pragma once

#include "Platform/Desktop.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class SwayIpc;

// Show desktop on sway, which has no such mode: every output switches to an empty
// workspace of its own, and the next request switches each back to the workspace it
// showed. Showing means one of those empty workspaces is still in view; once the user has
// gone elsewhere, the next request reveals the desktop again.
class SwayDesktop : public Desktop {
public:
    explicit SwayDesktop(std::shared_ptr<SwayIpc> ipc);
    ~SwayDesktop() override;

    std::optional<QString> toggleShowingDesktop() override;

    // The base name of the empty workspaces ("desktop", then "desktop 2", ...).
    static QString desktopWorkspaceName() { return QStringLiteral("desktop"); }

private:
    struct Shown {
        QString output;
        QString workspace; // what the output showed before
    };

    bool ensureConnection(QString *error);

    std::shared_ptr<SwayIpc> m_ipc;
    QList<Shown> m_returnTo;
    QString m_focusedOutput;
    QStringList m_desktopWorkspaces;
};
