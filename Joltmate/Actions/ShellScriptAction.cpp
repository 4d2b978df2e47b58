#include "Actions/ShellScriptAction.h"

#include "Actions/RunSlot.h"
#include "Config/AppConfig.h"
#include "Core/TruncatedText.h"
#include "Logging/LogStore.h"
#include "Platform/PlatformServices.h"
#include "Platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcShell, "com.joltmate.ShellScriptAction")

namespace {

const QString shell = QStringLiteral("/bin/zsh");
const QString logSource = QStringLiteral("Shell Script");

// One output stream of the child, read while it runs. Keeps the first `limit` bytes, but
// still checks every byte: text that is not UTF-8 counts as empty, as does text that is
// blank from end to end.
class StreamCollector {
public:
    explicit StreamCollector(qsizetype limit) : m_limit(limit) {}

    void append(const QByteArray &chunk)
    {
        if (chunk.isEmpty())
            return;
        // Counts dropped bytes as well; text() compares it with the kept size to tell whether the
        // stream was cut.
        m_total += chunk.size();
        const QString decoded = m_validator.decode(chunk); // decoding is lazy: force it
        Q_UNUSED(decoded);
        // With a limit of 10 and 8 bytes kept, a chunk of 5 has room for 2; the other 3 are only
        // checked for content. Once the head is full, room is 0 and nothing more is kept.
        const qsizetype room = std::max<qsizetype>(0, m_limit - m_head.size());
        m_head += chunk.left(room);
        if (!m_droppedContent && chunk.size() > room)
            m_droppedContent = hasNonBlank(QByteArrayView(chunk).sliced(room));
        // A UTF-8 character takes at most 4 bytes, so the last 4 are enough to see whether the
        // stream stopped inside one.
        m_tail = (m_tail + chunk).right(4);
    }

    // Trimmed text; a cut stream says so and how much of it is shown.
    QString text() const
    {
        // Both tests are needed: the decoder waits for the rest of an unfinished character and
        // does not report it as an error. Either finding discards the whole stream, including the
        // valid part.
        if (m_validator.hasError() || endsInsideCharacter(m_tail))
            return {};
        // A stream of exactly the limit is complete and gets no note.
        if (m_total <= m_head.size())
            return QString::fromUtf8(m_head).trimmed();
        QByteArray shown = m_head;
        // The limit may fall inside a character; its partial bytes are removed so that they do not
        // decode to a replacement character.
        shown.truncate(completeCharacters(shown));
        const QString head = QString::fromUtf8(shown).trimmed();
        // A blank head alone does not make the stream empty: if content was dropped after it, the
        // note is still returned.
        if (head.isEmpty() && !m_droppedContent)
            return {};
        const QString note = TruncatedText::note(shown.size(), m_total);
        return head.isEmpty() ? note : head + QLatin1Char('\n') + note;
    }

private:
    static bool hasNonBlank(QByteArrayView bytes)
    {
        // Non-ASCII bytes count as content: the dropped part is not decoded.
        return std::any_of(bytes.begin(), bytes.end(), [](char c) {
            return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
        });
    }

    static qsizetype completeCharacters(const QByteArray &bytes)
    {
        return TruncatedText::completeCharacters(bytes);
    }

    static bool endsInsideCharacter(const QByteArray &tail)
    {
        return completeCharacters(tail) != tail.size();
    }

    qsizetype m_limit;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_total = 0;
    bool m_droppedContent = false;
    // Keeps its state between chunks, so a character split over two of them is not taken for an
    // error.
    QStringDecoder m_validator{QStringDecoder::Utf8};
};

} // namespace

ShellScriptAction::ShellScriptAction(std::shared_ptr<ProcessLauncher> launcher,
                                     std::chrono::milliseconds timeout, QObject *parent)
    : ActionHandler(parent), m_timeout(timeout), m_launcher(std::move(launcher))
{}

QCoro::Task<ActionResult> ShellScriptAction::execute(TriggerEvent)
{
    if (m_scriptPath.isEmpty()) {
        qCCritical(lcShell, "ShellScriptAction: no script path configured");
        co_return ActionResult::success();
    }
    // The run keeps the path it started with, whatever the settings do meanwhile.
    const QString path = m_scriptPath;
    if (*m_runsInProgress >= maxConcurrentRuns) {
        const QString text = QStringLiteral("Not run: %1 runs of this script are still in progress")
                                 .arg(maxConcurrentRuns);
        qCCritical(lcShell, "ShellScriptAction: %s", qUtf8Printable(text));
        QTimer::singleShot(0, QCoreApplication::instance(), [path, text] {
            LogStore::shared().append(LogEntry::make(logSource, path, text, true));
        });
        co_return ActionError{QStringLiteral("tooManyRuns(%1)").arg(maxConcurrentRuns), text, true};
    }
    const RunSlot slot(m_runsInProgress);
    StreamCollector output(outputLimit);
    StreamCollector errors(outputLimit);

    ChildProcessRequest request;
    request.program = shell;
    // "--" ends zsh's options: a path such as "-x.sh" or "--version" is still the script.
    request.arguments = QStringList{QStringLiteral("--"), path};
    request.workingDirectory = QFileInfo(path).path();
    QString launchError;
    const std::unique_ptr<ChildProcess> child = m_launcher->start(request, &launchError);
    if (!child)
        co_return ActionError{launchError, launchError};
    QObject::connect(child.get(), &ChildProcess::standardOutput, child.get(),
                     [&output](const QByteArray &chunk) { output.append(chunk); });
    QObject::connect(child.get(), &ChildProcess::standardError, child.get(),
                     [&errors](const QByteArray &chunk) { errors.append(chunk); });

    QTimer timeoutCheck;
    timeoutCheck.setSingleShot(true);
    const QString seconds = QString::number(double(m_timeout.count()) / 1000.0);
    QTimer killCheck;
    killCheck.setSingleShot(true);
    QObject::connect(&killCheck, &QTimer::timeout, child.get(), [&child] {
        if (!child->isRunning())
            return;
        qCCritical(lcShell, "ShellScriptAction: script ignored the termination request — killing");
        child->kill();
    });
    QObject::connect(&timeoutCheck, &QTimer::timeout, child.get(), [&child, &killCheck, seconds] {
        if (!child->isRunning())
            return;
        qCCritical(lcShell, "ShellScriptAction: script exceeded %ss timeout — terminating",
                   qUtf8Printable(seconds));
        child->terminate(); // the script's whole process group
        killCheck.start(killGrace);
    });
    timeoutCheck.start(m_timeout);

    const int status =
        child->isRunning() ? co_await qCoro(child.get(), &ChildProcess::finished) : child->status();
    const QString outputText = output.text();
    const QString errorText = errors.text();
    // Entries land on a later turn, after the run has returned or failed.
    QTimer::singleShot(0, QCoreApplication::instance(), [path, outputText, errorText, status] {
        LogStore &store = LogStore::shared();
        if (!outputText.isEmpty())
            store.append(LogEntry::make(logSource, path, outputText, false));
        if (!errorText.isEmpty())
            store.append(LogEntry::make(logSource, path, errorText, true));
        if (outputText.isEmpty() && errorText.isEmpty() && status != 0)
            store.append(LogEntry::make(logSource, path,
                                        QStringLiteral("Exited with code %1").arg(status), true));
    });
    if (status != 0) {
        ActionError error = ScriptError::nonZeroExit(status);
        // An error entry is there unless the script printed only to its standard output.
        error.recorded = !errorText.isEmpty() || outputText.isEmpty();
        co_return error;
    }
    co_return ActionResult::success();
}

std::shared_ptr<ActionHandler> ShellScriptAction::create(const PlatformServices &services,
                                                         AppConfig *config)
{
    auto action = std::make_shared<ShellScriptAction>(services.processLauncher);
    action->setScriptPath(config->shellScriptPath());
    return action;
}

bool ShellScriptAction::isConfigured(const AppConfig &config)
{
    return !config.shellScriptPath().isEmpty();
}
