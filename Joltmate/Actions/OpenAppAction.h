/*
 * Declares the action that opens a chosen application, with its path exposed as a Qt property and
 * a constant descriptor for the catalog. The descriptor carries the two static functions that
 * check the settings and build the action, so neither needs an existing instance.
 */
#pragma once

#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"

#include <memory>

class AppConfig;
class Workspace;
struct PlatformServices;

// Launches the chosen application, or brings it to the front when it already runs.
class OpenAppAction : public ActionHandler {
    Q_OBJECT
    Q_PROPERTY(QString appPath READ appPath WRITE setAppPath NOTIFY appPathChanged)

public:
    explicit OpenAppAction(std::shared_ptr<Workspace> workspace, QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("openApp"); }
    static std::shared_ptr<ActionHandler> create(const PlatformServices &services,
                                                 AppConfig *config);
    static bool isConfigured(const AppConfig &config);
    // create and isConfigured must be declared above this line, as the initializer takes their
    // addresses. QT_TRANSLATE_NOOP only marks a text for translation and leaves the string
    // unchanged, which keeps the descriptor a constant.
    static constexpr ActionDescriptor descriptor{
        ActionType::openApp,
        QT_TRANSLATE_NOOP("ActionCatalog", "Open App"),
        "Open App",
        "rectangle.stack.fill",
        5,
        5,
        "OpenAppActionCard",
        &isConfigured,
        QT_TRANSLATE_NOOP("ActionCatalog",
                          "No app is selected yet. Choose one in the Actions tab."),
        &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

    // A .desktop file or an executable; empty means none is configured.
    QString appPath() const { return m_appPath; }
    // Affects later runs; one already waiting on the workspace keeps the path it started with.
    void setAppPath(const QString &path);

Q_SIGNALS:
    void appPathChanged();

private:
    std::shared_ptr<Workspace> m_workspace;
    QString m_appPath;
};
