#pragma once

#include "Core/ActionHandler.h"

#include <chrono>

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

    // After the timeout a still-running script gets one termination request.
    explicit ShellScriptAction(std::chrono::milliseconds timeout = defaultTimeout,
                               QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("Run Shell Script"); }
    ActionType actionType() const override { return ActionType::runShellScript; }

    QString scriptPath() const { return m_scriptPath; }
    void setScriptPath(const QString &path) { m_scriptPath = path; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

private:
    QString m_scriptPath;
    std::chrono::milliseconds m_timeout;
};
