#pragma once

#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"

#include <chrono>
#include <memory>

class AppConfig;
class ProcessLauncher;
struct PlatformServices;

// The failure of a script that ran: its non-zero exit status.
class ScriptError {
public:
    static ScriptError nonZeroExit(int status) { return ScriptError(status); }

    int status() const { return m_status; }
    QString text() const { return QStringLiteral("nonZeroExit(%1)").arg(m_status); }
    QString errorDescription() const
    {
        return QStringLiteral("Script exited with code %1").arg(m_status);
    }
    operator ActionError() const { return {text(), errorDescription()}; }

private:
    explicit ScriptError(int status) : m_status(status) {}
    int m_status;
};

// Runs the chosen script file with zsh and records what it printed in the activity log.
class ShellScriptAction : public ActionHandler {
    Q_OBJECT
    Q_PROPERTY(QString scriptPath READ scriptPath WRITE setScriptPath)

public:
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(30);
    // Bytes kept of each output stream; the rest is read and dropped so a chatty script
    // neither blocks on a full pipe nor bloats logs.json (at most 200 entries of this).
    static constexpr qsizetype outputLimit = 16 * 1024;
    // A script that ignores the termination request is killed this long after it, so a
    // stuck run cannot hold one of the run slots below for ever.
    static constexpr std::chrono::milliseconds killGrace = std::chrono::seconds(5);
    // Runs of this action at once; a trigger storm beyond it is refused, not queued, so
    // processes and descriptors stay bounded.
    static constexpr int maxConcurrentRuns = 4;

    // After the timeout a still-running script and what it started get a termination
    // request.
    explicit ShellScriptAction(std::shared_ptr<ProcessLauncher> launcher,
                               std::chrono::milliseconds timeout = defaultTimeout,
                               QObject *parent = nullptr);

    static std::shared_ptr<ActionHandler> create(const PlatformServices &services,
                                                 AppConfig *config);
    static bool isConfigured(const AppConfig &config);
    static constexpr ActionDescriptor descriptor{
        ActionType::runShellScript,
        QT_TRANSLATE_NOOP("ActionCatalog", "Shell Script"),
        "Run Shell Script",
        "terminal.fill",
        6,
        6,
        "ShellScriptActionCard",
        &isConfigured,
        QT_TRANSLATE_NOOP("ActionCatalog",
                          "No shell script file is configured yet. Set one in the Actions tab."),
        &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }

    QString scriptPath() const { return m_scriptPath; }
    void setScriptPath(const QString &path) { m_scriptPath = path; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

private:
    QString m_scriptPath;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<ProcessLauncher> m_launcher;
    // Shared with the runs, which may outlive the action.
    std::shared_ptr<int> m_runsInProgress = std::make_shared<int>(0);
};
