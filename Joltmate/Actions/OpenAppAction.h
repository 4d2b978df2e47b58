#pragma once

#include "Core/ActionHandler.h"

#include <memory>

class Workspace;

// Launches the chosen application, or brings it to the front when it already runs.
class OpenAppAction : public ActionHandler {
    Q_OBJECT
    Q_PROPERTY(QString appPath READ appPath WRITE setAppPath NOTIFY appPathChanged)

public:
    explicit OpenAppAction(std::shared_ptr<Workspace> workspace, QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("openApp"); }
    QString name() const override { return QStringLiteral("Open App"); }
    ActionType actionType() const override { return ActionType::openApp; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

    // A .desktop file or an executable; empty means none is configured.
    QString appPath() const { return m_appPath; }
    void setAppPath(const QString &path);

Q_SIGNALS:
    void appPathChanged();

private:
    std::shared_ptr<Workspace> m_workspace;
    QString m_appPath;
};
