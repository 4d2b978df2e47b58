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
#include <QPointer>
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
        m_total += chunk.size();
        const QString decoded = m_validator.decode(chunk); // decoding is lazy: force it
        Q_UNUSED(decoded);
        const qsizetype room = std::max<qsizetype>(0, m_limit - m_head.size());
        m_head += chunk.left(room);
        if (!m_droppedContent && chunk.size() > room)
            m_droppedContent = hasNonBlank(QByteArrayView(chunk).sliced(room));
        m_tail = (m_tail + chunk).right(4);
    }

    // Trimmed text; a cut stream says so and how much of it is shown.
    QString text() const
    {
        if (m_validator.hasError() || endsInsideCharacter(m_tail))
            return {};
        if (m_total <= m_head.size())
            return QString::fromUtf8(m_head).trimmed();
        QByteArray shown = m_head;
        shown.truncate(completeCharacters(shown));
        const QString head = QString::fromUtf8(shown).trimmed();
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
    QStringDecoder m_validator{QStringDecoder::Utf8};
};

// What the prepared shell runs once told the script's path on descriptor 3: it waits with
// the pipes, process group, folder and environment a run gets, then sources the script as
// zsh would run the file. The path goes into $0, so no variable of ours is left for the
// script; $0 is already the path (the name given after -c), and source sets it again.
// Our end closed with nothing sent (the action gone, the path changed) ends the shell.
const QString preparedShellCommand = QStringLiteral(
    "IFS= read -r -d '' -u $JOLTMATE_HANDOVER_FD 0 || exit 0; "
    "exec {JOLTMATE_HANDOVER_FD}<&-; unset JOLTMATE_HANDOVER_FD ZSH_EXECUTION_STRING; "
    "ZSH_SCRIPT=$0; source -- \"$0\"");

} // namespace

// One run's child and what it printed. The collectors are connected as the child starts,
// so what a prepared shell prints while it waits (a zshenv, say) is kept as a run's is.
struct ShellScriptAction::Run {
    QString path;
    std::unique_ptr<ChildProcess> child;
    StreamCollector output{outputLimit};
    StreamCollector errors{outputLimit};

    static std::unique_ptr<Run> start(ProcessLauncher &launcher, const QString &path, bool prepared,
                                      QString *error)
    {
        auto run = std::make_unique<Run>();
        run->path = path;
        ChildProcessRequest request;
        request.program = shell;
        if (prepared) {
            request.arguments = QStringList{QStringLiteral("-c"), preparedShellCommand, path};
            request.handOverChannel = true;
        } else {
            // "--" ends zsh's options: a path such as "-x.sh" or "--version" is still the
            // script.
            request.arguments = QStringList{QStringLiteral("--"), path};
        }
        request.workingDirectory = QFileInfo(path).path();
        run->child = launcher.start(request, error);
        if (!run->child)
            return nullptr;
        Run *self = run.get();
        QObject::connect(self->child.get(), &ChildProcess::standardOutput, self->child.get(),
                         [self](const QByteArray &chunk) { self->output.append(chunk); });
        QObject::connect(self->child.get(), &ChildProcess::standardError, self->child.get(),
                         [self](const QByteArray &chunk) { self->errors.append(chunk); });
        return run;
    }
};

ShellScriptAction::ShellScriptAction(std::shared_ptr<ProcessLauncher> launcher,
                                     std::chrono::milliseconds timeout, QObject *parent)
    : ActionHandler(parent), m_timeout(timeout), m_launcher(std::move(launcher))
{}

ShellScriptAction::~ShellScriptAction() = default;

void ShellScriptAction::setScriptPath(const QString &path)
{
    if (path == m_scriptPath && (m_prepared || !m_preparesShell))
        return;
    m_scriptPath = path;
    m_prepared.reset(); // kills the shell waiting for the old path, with its group
    prepareShell();
}

void ShellScriptAction::setPreparesShell(bool prepares)
{
    m_preparesShell = prepares;
    if (prepares)
        prepareShell();
    else
        m_prepared.reset();
}

bool ShellScriptAction::hasPreparedShell() const
{
    return m_prepared && m_prepared->path == m_scriptPath && m_prepared->child->isRunning();
}

void ShellScriptAction::prepareShell()
{
    if (!m_preparesShell || m_scriptPath.isEmpty() || hasPreparedShell())
        return;
    m_prepared.reset();
    QString error;
    m_prepared = Run::start(*m_launcher, m_scriptPath, true, &error);
    if (!m_prepared) {
        // Each run then starts its own shell and reports what stops it.
        qCDebug(lcShell, "ShellScriptAction: no shell prepared: %s", qUtf8Printable(error));
        return;
    }
    // A shell that ends while waiting is dropped; the next run starts its own, then
    // prepares again (a shell that cannot stay up costs one try per run, never a loop).
    QObject::connect(m_prepared->child.get(), &ChildProcess::finished, this,
                     [this, child = m_prepared->child.get()] {
                         if (m_prepared && m_prepared->child.get() == child)
                             QTimer::singleShot(0, this, [this, child] {
                                 if (m_prepared && m_prepared->child.get() == child)
                                     m_prepared.reset();
                             });
                     });
}

std::unique_ptr<ShellScriptAction::Run> ShellScriptAction::takePreparedShell(const QString &path)
{
    if (!hasPreparedShell() || m_prepared->path != path)
        return nullptr;
    // What zsh says of a missing file, a folder or an unreadable one differs from what
    // source says: those runs go the usual way, with the shell's usual message, and the
    // shell waits on for a run that finds the file.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return nullptr;
    std::unique_ptr<Run> run = std::move(m_prepared);
    if (!run->child->handOver(QFile::encodeName(path) + '\0'))
        return nullptr; // ended while waiting: destroyed here, with anything it left
    return run;
}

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
    std::unique_ptr<Run> run = takePreparedShell(path);
    if (!run) {
        QString launchError;
        run = Run::start(*m_launcher, path, false, &launchError);
        if (!run)
            co_return ActionError{launchError, launchError};
    }
    ChildProcess *const child = run->child.get();
    QTimer timeoutCheck;
    timeoutCheck.setSingleShot(true);
    const QString seconds = QString::number(double(m_timeout.count()) / 1000.0);
    QTimer killCheck;
    killCheck.setSingleShot(true);
    QObject::connect(&killCheck, &QTimer::timeout, child, [child] {
        if (!child->isRunning())
            return;
        qCCritical(lcShell, "ShellScriptAction: script ignored the termination request — killing");
        child->kill();
    });
    QObject::connect(&timeoutCheck, &QTimer::timeout, child, [child, &killCheck, seconds] {
        if (!child->isRunning())
            return;
        qCCritical(lcShell, "ShellScriptAction: script exceeded %ss timeout — terminating",
                   qUtf8Printable(seconds));
        child->terminate(); // the script's whole process group
        killCheck.start(killGrace);
    });
    timeoutCheck.start(m_timeout);

    // The run may outlive the action; the next run's shell is started only while it lives.
    const QPointer<ShellScriptAction> self(this);
    const int status =
        child->isRunning() ? co_await qCoro(child, &ChildProcess::finished) : child->status();
    const QString outputText = run->output.text();
    const QString errorText = run->errors.text();
    if (self)
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->prepareShell();
        });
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
