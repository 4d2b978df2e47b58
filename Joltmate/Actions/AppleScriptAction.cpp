/*
 * Runs one AppleScript, from a file or from inline text, through the script engine and reports the
 * result to the caller and to the activity log. A run copies its source, has the engine build a
 * script, takes one of a limited number of run slots and then waits for the outcome. Log entries
 * are posted to a later turn of the event loop. The JSON functions convert a source to and from an
 * object whose single key names its kind.
 */
#include "Actions/AppleScriptAction.h"

#include "Actions/RunSlot.h"
#include "Actions/ShellScriptAction.h"
#include "Config/AppConfig.h"
#include "Logging/LogStore.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/PlatformServices.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAppleScript, "com.joltmate.AppleScriptAction")

namespace {

const QString logSource = QString::fromUtf8(GuidanceTexts::scriptActionTitle);

// Appended on a later turn of the main loop, after the run has returned or failed.
void appendLater(const QString &label, const QString &output, bool isError)
{
    // The strings are captured by value because the run that posted them may have ended before the
    // timer fires. The application object as context puts the call on its thread.
    QTimer::singleShot(0, QCoreApplication::instance(), [label, output, isError] {
        LogStore::shared().append(LogEntry::make(logSource, label, output, isError));
    });
}

} // namespace

QJsonObject AppleScriptSource::toJson() const
{
    // These two keys are the ones fromJson accepts, so a change here needs the same change there.
    const QString key = isFile() ? QStringLiteral("file") : QStringLiteral("inline");
    return {{key, QJsonObject{{QStringLiteral("_0"), m_value}}}};
}

std::optional<AppleScriptSource> AppleScriptSource::fromJson(const QJsonValue &value,
                                                             QString *error)
{
    // Callers may pass no error pointer, so the message is stored only when there is somewhere to
    // put it.
    const auto fail = [error](const QString &message) -> std::optional<AppleScriptSource> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("Expected an object."));
    const QJsonObject object = value.toObject();
    // The key itself names the kind, so {} and an object with both "file" and "inline" are
    // refused. The check also guarantees that begin() below points at an entry.
    if (object.size() != 1)
        return fail(QStringLiteral("Invalid number of keys found, expected one."));
    const QString key = object.begin().key();
    // A payload that is not an object turns into an empty one here, and its missing "_0" is then
    // caught by the string check below.
    const QJsonValue payload = object.begin().value().toObject().value(QLatin1String("_0"));
    if (key != QLatin1String("file") && key != QLatin1String("inline"))
        return fail(QStringLiteral("Unknown case \"%1\".").arg(key));
    if (!payload.isString())
        return fail(QStringLiteral("Expected a string under \"_0\"."));
    return key == QLatin1String("file") ? file(payload.toString()) : inlineText(payload.toString());
}

QString AppleScriptError::text() const
{
    QString quoted = m_message;
    // Backslashes must be doubled before quotes are escaped. The text a"b becomes a\"b; in the
    // reverse order the backslash added for the quote would itself be doubled.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("executionFailed(\"%1\")").arg(quoted);
}

ScriptLimits AppleScriptAction::defaultLimits()
{
    return {ShellScriptAction::defaultTimeout, memoryLimit, ShellScriptAction::outputLimit};
}

AppleScriptAction::AppleScriptAction(std::shared_ptr<ScriptEngine> engine, ScriptLimits limits,
                                     QObject *parent)
    : ActionHandler(parent), m_engine(std::move(engine)), m_limits(limits)
{}

QCoro::Task<ActionResult> AppleScriptAction::execute(TriggerEvent)
{
    // The run keeps the source it started with.
    const AppleScriptSource source = m_source;
    // A missing script is logged and the run still ends as a success, so the caller gets no error
    // for it.
    if (source.value().isEmpty()) {
        if (source.isFile())
            qCCritical(lcAppleScript, "AppleScriptAction: no file path configured");
        else
            qCCritical(lcAppleScript, "AppleScriptAction: no inline script text configured");
        co_return ActionResult::success();
    }
    // Without an engine the script stays null and takes the same branch as one that could not be
    // built.
    std::unique_ptr<Script> script;
    QString unreadable;
    if (m_engine)
        script = source.isFile() ? m_engine->fromFile(source.value(), &unreadable)
                                 : m_engine->fromSource(source.value());
    const QString label = source.isFile() ? source.value() : QStringLiteral("(inline)");
    if (!script) {
        qCCritical(lcAppleScript, "AppleScriptAction: failed to initialize NSAppleScript");
        // Past this point the source is a file and an engine exists, so the message refers to a
        // real attempt to read it.
        if (!source.isFile() || !m_engine)
            co_return ActionResult::success();
        // A script file that cannot be read is a failed run the user sees, as a shell
        // script that cannot be read is.
        const QString text = QStringLiteral("Cannot read the script: %1").arg(unreadable);
        appendLater(label, text, true);
        co_return ActionError(AppleScriptError::executionFailed(text));
    }
    // Nothing suspends between this test and taking the slot, so no other run on this thread can
    // slip in between. Counts 0 to 3 let a run start; at 4 it is refused.
    if (*m_runsInProgress >= maxConcurrentRuns) {
        const QString text = QStringLiteral("Not run: %1 runs of this script are still in progress")
                                 .arg(maxConcurrentRuns);
        qCCritical(lcAppleScript, "AppleScriptAction: %s", qUtf8Printable(text));
        appendLater(label, text, true);
        co_return ActionError{QStringLiteral("tooManyRuns(%1)").arg(maxConcurrentRuns), text, true};
    }
    // Lives in the coroutine's frame across the wait, so the slot is given back on each way out
    // below, failure included.
    const RunSlot slot(m_runsInProgress);

    // The action may be gone when the run resumes, so the code after this wait uses locals and no
    // members.
    const ScriptOutcome outcome = co_await script->execute(m_limits);
    if (outcome.failed()) {
        const QString message =
            outcome.errorMessage.value_or(QStringLiteral("Unknown AppleScript error"));
        qCCritical(lcAppleScript, "AppleScriptAction: execution failed — %s",
                   qUtf8Printable(message));
        // What it printed before it failed, then the error above it.
        if (const QString printed = outcome.text.value_or(QString()); !printed.isEmpty())
            appendLater(label, printed, false);
        appendLater(label, message, true);
        // The log entry is already queued here, and the error goes back marked as recorded.
        ActionError error = AppleScriptError::executionFailed(message);
        error.recorded = true;
        co_return error;
    }
    if (const QString text = outcome.text.value_or(QString()); !text.isEmpty())
        appendLater(label, text, false); // untrimmed
    co_return ActionResult::success();
}

std::shared_ptr<ActionHandler> AppleScriptAction::create(const PlatformServices &services,
                                                         AppConfig *config)
{
    auto action = std::make_shared<AppleScriptAction>(services.scriptEngine);
    // The settings are read once, at creation; a later change reaches the action through
    // setSource.
    action->setSource(config->appleScriptSourceIsFile()
                          ? AppleScriptSource::file(config->appleScriptFilePath())
                          : AppleScriptSource::inlineText(config->appleScriptInlineText()));
    return action;
}

bool AppleScriptAction::isConfigured(const AppConfig &config)
{
    // Only the selected kind counts: with a file chosen and its path empty, this is false even if
    // inline text is stored. It is the same emptiness test execute makes on its source.
    return config.appleScriptSourceIsFile() ? !config.appleScriptFilePath().isEmpty()
                                            : !config.appleScriptInlineText().isEmpty();
}
