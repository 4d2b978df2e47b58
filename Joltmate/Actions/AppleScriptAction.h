#pragma once

#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/ScriptEngine.h"

#include <QJsonObject>

#include <memory>

class AppConfig;
struct PlatformServices;
#include <optional>

// Where the script comes from: a file, or text typed into the settings.
class AppleScriptSource {
public:
    enum class Kind { file, inlineText };

    static AppleScriptSource file(QString path) { return {Kind::file, std::move(path)}; }
    static AppleScriptSource inlineText(QString text)
    {
        return {Kind::inlineText, std::move(text)};
    }

    Kind kind() const { return m_kind; }
    bool isFile() const { return m_kind == Kind::file; }
    // The path of a file source, the script text of an inline one.
    const QString &value() const { return m_value; }

    friend bool operator==(const AppleScriptSource &, const AppleScriptSource &) = default;

    // {"file":{"_0":"/path"}} or {"inline":{"_0":"text"}}.
    QJsonObject toJson() const;
    // The decoded source, or the decoding error's message in *error.
    static std::optional<AppleScriptSource> fromJson(const QJsonValue &value,
                                                     QString *error = nullptr);

private:
    AppleScriptSource(Kind kind, QString value) : m_kind(kind), m_value(std::move(value)) {}

    Kind m_kind;
    QString m_value;
};

// A script that failed to compile or to run, with the engine's message.
class AppleScriptError {
public:
    static AppleScriptError executionFailed(QString message)
    {
        return AppleScriptError(std::move(message));
    }

    const QString &message() const { return m_message; }
    QString text() const;
    QString errorDescription() const { return QStringLiteral("AppleScript error: ") + m_message; }
    operator ActionError() const { return {text(), errorDescription()}; }

private:
    explicit AppleScriptError(QString message) : m_message(std::move(message)) {}
    QString m_message;
};

// Runs the configured script and records its result or error in the activity log.
class AppleScriptAction : public ActionHandler {
    Q_OBJECT

public:
    // Runs of this action at once, as for the shell script action; more are refused.
    static constexpr int maxConcurrentRuns = 4;
    static constexpr qint64 memoryLimit = 256 * 1024 * 1024;
    // The shell script action's timeout and output bound, and memoryLimit.
    static ScriptLimits defaultLimits();

    explicit AppleScriptAction(std::shared_ptr<ScriptEngine> engine,
                               ScriptLimits limits = defaultLimits(), QObject *parent = nullptr);

    static std::shared_ptr<ActionHandler> create(const PlatformServices &services,
                                                 AppConfig *config);
    static bool isConfigured(const AppConfig &config);
    static constexpr ActionDescriptor descriptor{ActionType::runAppleScript,
                                                 GuidanceTexts::scriptActionTitle,
                                                 GuidanceTexts::scriptActionTitle,
                                                 "text.page.fill",
                                                 7,
                                                 7,
                                                 "AppleScriptActionCard",
                                                 &isConfigured,
                                                 GuidanceTexts::scriptNotConfigured,
                                                 &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }

    const ScriptLimits &limits() const { return m_limits; }
    const AppleScriptSource &source() const { return m_source; }
    void setSource(const AppleScriptSource &source) { m_source = source; }

    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

private:
    std::shared_ptr<ScriptEngine> m_engine;
    ScriptLimits m_limits;
    // Shared with the runs, which may outlive the action.
    std::shared_ptr<int> m_runsInProgress = std::make_shared<int>(0);
    AppleScriptSource m_source = AppleScriptSource::inlineText(QString());
};
