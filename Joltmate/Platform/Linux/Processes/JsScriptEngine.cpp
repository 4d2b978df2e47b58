/*
 * Runs each script in a child process and turns that child's end into a ScriptOutcome. The engine
 * makes JsScript objects from text or from a file that has been checked and read; execute() then
 * starts the runner, feeds it the source and collects its output until it exits. A kill by our own
 * timer is considered first, then the exit status, and the JSON answer is parsed only after status
 * 0. The launcher is shared by the engine and its scripts, so a script can outlive the engine that
 * made it.
 */
#include "Platform/Linux/Processes/JsScriptEngine.h"

#include "Platform/Linux/Processes/ScriptRunnerProtocol.h"
#include "Platform/Platform.h"
#include "Platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

// The runner prints one bounded object; anything far beyond that is not its answer.
constexpr qsizetype maxAnswerBytes = 1024 * 1024;
constexpr qint64 maxScriptBytes = 4 * 1024 * 1024;
// Past the timeout the runner interrupts the script itself; a runner stuck in a blocking
// call gets this long before it is killed.
constexpr std::chrono::milliseconds killGrace = std::chrono::seconds(3);

// Whole seconds print without decimals: 2000 ms gives "2s", 1500 ms gives "1.5s".
QString timeoutMessage(std::chrono::milliseconds timeout)
{
    return QStringLiteral("Script exceeded %1s timeout — interrupted")
        .arg(QString::number(double(timeout.count()) / 1000.0));
}

ScriptOutcome failure(ScriptOutcome::Failure kind, QString message)
{
    ScriptOutcome outcome;
    outcome.failure = kind;
    outcome.errorMessage = std::move(message);
    return outcome;
}

// Reads the runner's JSON object, whose status is ok, timeout or error. Bytes that are not a JSON
// object parse to an empty one, so they have no status and end in the last branch.
ScriptOutcome fromAnswer(const QByteArray &answer, std::chrono::milliseconds timeout)
{
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    const QString status = object.value(QLatin1String("status")).toString();
    ScriptOutcome outcome;
    // Taken before the status is looked at, so a script that failed or timed out still shows what
    // text the runner passed on.
    if (const QJsonValue text = object.value(QLatin1String("text")); text.isString())
        outcome.text = text.toString();
    if (status == QLatin1String("ok"))
        return outcome;
    if (status == QLatin1String("timeout")) {
        outcome.failure = ScriptOutcome::Failure::timeout;
        outcome.errorMessage = timeoutMessage(timeout);
    } else if (status == QLatin1String("error")) {
        outcome.failure = ScriptOutcome::Failure::error;
        if (const QString message = object.value(QLatin1String("message")).toString();
            !message.isEmpty())
            outcome.errorMessage = message;
    } else {
        return failure(ScriptOutcome::Failure::error,
                       QStringLiteral("the script runner gave no answer"));
    }
    return outcome;
}

class JsScript : public Script {
public:
    JsScript(std::shared_ptr<ProcessLauncher> launcher, QString source, QString fileName)
        : m_launcher(std::move(launcher)), m_source(std::move(source)),
          m_fileName(std::move(fileName))
    {}

    // A coroutine: it suspends once, at the wait for the runner's end. Members are read only
    // before that point; afterwards it works on locals and on limits, which is taken by value and
    // so lives in the coroutine's frame.
    QCoro::Task<ScriptOutcome> execute(ScriptLimits limits) override
    {
        ChildProcessRequest request;
        request.program = JsScriptEngine::runnerPath();
        // Positional: timeout in milliseconds, memory in bytes, text in bytes, file name. The
        // order must match what the runner reads. The name is empty for a script made from text.
        request.arguments = QStringList{QString::number(limits.timeout.count()),
                                        QString::number(limits.memoryBytes),
                                        QString::number(limits.textBytes), m_fileName};
        // A file's relative paths resolve against its folder, as a shell script's do.
        if (!m_fileName.isEmpty())
            request.workingDirectory = QFileInfo(m_fileName).absolutePath();
        // The POSIX launcher puts these bytes in an in-memory file before the child starts, so a
        // long source cannot fill a pipe and stall either side.
        request.standardInput = m_source.toUtf8();
        // A runner that crashes takes the programs its script started with it; at a timeout
        // it ends them itself.
        request.endGroupOnFailure = true;
        QString error;
        const std::unique_ptr<ChildProcess> runner = m_launcher->start(request, &error);
        if (!runner)
            co_return failure(ScriptOutcome::Failure::error,
                              QStringLiteral("cannot start the script runner: ") + error);

        QByteArray answer;
        QByteArray diagnostics;
        QObject::connect(runner.get(), &ChildProcess::standardOutput, runner.get(),
                         [&answer](const QByteArray &chunk) {
                             // The size is tested before the append, so the last chunk kept may
                             // carry the answer past the limit; later chunks are dropped.
                             if (answer.size() < maxAnswerBytes)
                                 answer += chunk;
                         });
        QObject::connect(runner.get(), &ChildProcess::standardError, runner.get(),
                         [&diagnostics](const QByteArray &chunk) {
                             if (diagnostics.size() < 4096)
                                 diagnostics += chunk;
                         });
        bool killed = false;
        QTimer backstop;
        backstop.setSingleShot(true);
        // The lambdas refer to locals of this coroutine. The timer is declared after the runner
        // and so is destroyed before it, and no timeout can reach a runner that is gone.
        QObject::connect(&backstop, &QTimer::timeout, runner.get(), [&runner, &killed] {
            killed = true;
            runner->kill(); // with whatever the script started through run()
        });
        // With a timeout of 5 s the kill comes at 8 s, which leaves the runner 3 s to report the
        // timeout itself, along with its text.
        backstop.start(limits.timeout + killGrace);
        // A runner that has already ended would send no further finished signal, and waiting for
        // one would suspend forever; its status is read directly instead.
        const int status = runner->isRunning()
                               ? co_await qCoro(runner.get(), &ChildProcess::finished)
                               : runner->status();

        // Must come before the status checks: a killed runner's status would otherwise be reported
        // as a plain error, not as a timeout.
        if (killed)
            co_return failure(ScriptOutcome::Failure::timeout, timeoutMessage(limits.timeout));
        // Tested ahead of the general non-zero case, which would swallow it. The division rounds
        // down: 67108864 bytes shows as 64 MiB.
        if (status == ScriptRunnerProtocol::memoryExitCode)
            co_return failure(ScriptOutcome::Failure::memory,
                              QStringLiteral("Script exceeded its memory limit of %1 MiB")
                                  .arg(limits.memoryBytes / (1024 * 1024)));
        if (status != 0) {
            const QString said = QString::fromUtf8(diagnostics).trimmed();
            co_return failure(ScriptOutcome::Failure::error,
                              QStringLiteral("the script runner ended with status %1%2")
                                  .arg(status)
                                  .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said));
        }
        co_return fromAnswer(answer, limits.timeout);
    }

private:
    std::shared_ptr<ProcessLauncher> m_launcher;
    QString m_source;
    QString m_fileName;
};

} // namespace

JsScriptEngine::JsScriptEngine(std::shared_ptr<ProcessLauncher> launcher)
    : m_launcher(std::move(launcher))
{}

// The first executable candidate wins. If there is none, the path beside the program is returned
// anyway, so that the failed start names a concrete file.
QString JsScriptEngine::runnerPath()
{
    // Taken as it is, without the executable check the other candidates get; a wrong path shows up
    // when the script is started.
    if (const QByteArray overridden = qgetenv("JOLTMATE_SCRIPT_RUNNER"); !overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    const QDir appDir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                   : QStringLiteral("."));
    const QString name = QLatin1String(ScriptRunnerProtocol::executableName);
    for (const QString &candidate :
         {appDir.filePath(name), appDir.filePath(QStringLiteral("../libexec/joltmate/") + name)})
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    return appDir.filePath(name);
}

// Without a file name the request sets no working directory, so relative paths resolve against
// this process's own.
std::unique_ptr<Script> JsScriptEngine::fromSource(const QString &source)
{
    return std::make_unique<JsScript>(m_launcher, source, QString());
}

// The file is read here, once: later edits do not change the returned script. The path is kept for
// the runner's arguments and the working directory. On refusal the result is null and the reason
// goes to error, if the caller gave one.
std::unique_ptr<Script> JsScriptEngine::fromFile(const QString &path, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    // Only regular files of a script's size: a FIFO would block, /dev/zero never end.
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(QStringLiteral("no such file"));
    if (info.isDir())
        return refuse(QStringLiteral("it is a folder"));
    if (!info.isFile())
        return refuse(QStringLiteral("it is not a regular file"));
    // Exactly 4 MiB still passes. The shift turns bytes into MiB: 4194304 >> 20 is 4.
    if (info.size() > maxScriptBytes)
        return refuse(QStringLiteral("it is larger than %1 MiB").arg(maxScriptBytes >> 20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own: a read error only leaves the bytes short, and a
    // script cut off in the middle must not run.
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    return std::make_unique<JsScript>(m_launcher, QString::fromUtf8(bytes), path);
}

std::shared_ptr<ScriptEngine> Platform::createScriptEngine()
{
    return std::make_shared<JsScriptEngine>(Platform::createProcessLauncher());
}
