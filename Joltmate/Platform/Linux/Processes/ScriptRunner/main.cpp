// joltmate-script: runs one script for the script action, in a process of its own so that
// its time, its memory and a crash of the engine stay bounded and away from the tray.
// Usage: joltmate-script TIMEOUT_MS MEMORY_BYTES TEXT_BYTES [FILE_NAME] < source
// Prints one JSON object: {"status": "ok"|"error"|"timeout", "text": ..., "message": ...}.
// Exits with memoryExitCode when the script ran out of its memory.
#include "Core/TruncatedText.h"
#include "Platform/Linux/Processes/ScriptHost.h"
#include "Platform/Linux/Processes/ScriptRunnerProtocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer an allocation beyond the data limit should fail as it does
// without it (std::bad_alloc), not end the runner with a sanitizer report.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace {

unsigned long dataLimitPages = 0;

// Pages of data and stack in use (the sixth field of statm), read with async-signal-safe
// calls only.
unsigned long dataPagesInUse()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[128];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    unsigned long field[7] = {};
    int index = 0;
    for (ssize_t i = 0; i < n && index < 7; ++i) {
        if (buffer[i] >= '0' && buffer[i] <= '9')
            field[index] = field[index] * 10 + unsigned(buffer[i] - '0');
        else if (buffer[i] == ' ')
            ++index;
    }
    return field[5];
}

// The engine does not check every allocation: at the data limit it may crash instead of
// throwing. Near the limit that is the memory running out; anything else stays a crash.
void onCrash(int signal)
{
    if (dataLimitPages && dataPagesInUse() + dataLimitPages / 16 >= dataLimitPages)
        ::_exit(ScriptRunnerProtocol::memoryExitCode);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void limitData(qint64 bytes)
{
    const unsigned long page = unsigned(::sysconf(_SC_PAGESIZE));
    const unsigned long inUse = dataPagesInUse();
    rlimit limit{};
    ::getrlimit(RLIMIT_DATA, &limit);
    const rlim_t wanted = rlim_t(inUse * page) + rlim_t(bytes);
    if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max)
        limit.rlim_cur = wanted;
    ::setrlimit(RLIMIT_DATA, &limit);
    dataLimitPages = (unsigned long)(limit.rlim_cur / page);
    std::set_terminate([] {
        // Allocation failures in Qt end as an uncaught std::bad_alloc.
        try {
            if (const auto current = std::current_exception())
                std::rethrow_exception(current);
        } catch (const std::bad_alloc &) {
            ::_exit(ScriptRunnerProtocol::memoryExitCode);
        } catch (...) {
        }
        std::abort();
    });
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT})
        ::signal(signal, onCrash);
}

// Interrupts the engine at the deadline, from a thread of its own.
class Watchdog {
public:
    Watchdog(QJSEngine &engine, std::chrono::milliseconds timeout)
        : m_thread([this, &engine, timeout] {
              std::unique_lock lock(m_mutex);
              if (!m_stop.wait_for(lock, timeout, [this] { return m_done; })) {
                  m_fired = true;
                  engine.setInterrupted(true);
              }
          })
    {}
    ~Watchdog() { stop(); }
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_stop.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};

QString errorMessage(const QJSValue &result, const QStringList &stack)
{
    if (result.isError()) {
        // "SyntaxError: Expected token `;'", with the line when the engine knows it.
        QString message = result.toString();
        // A host function's error has the host's line, which would only mislead.
        const bool fromHost = result.property(QStringLiteral("fileName"))
                                  .toString()
                                  .endsWith(QLatin1String(ScriptHost::hostFileName));
        if (const QJSValue line = result.property(QStringLiteral("lineNumber"));
            line.isNumber() && !fromHost)
            message += QStringLiteral(" (line %1)").arg(line.toInt());
        return message;
    }
    Q_UNUSED(stack);
    return result.isString() ? result.toString() : QString(); // throw "text"
}

void writeAll(const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: joltmate-script TIMEOUT_MS MEMORY_BYTES TEXT_BYTES "
                             "[FILE_NAME] < source\n");
        return 2;
    }
    const auto timeout = std::chrono::milliseconds(arguments[1].toLongLong());
    const qint64 memoryBytes = arguments[2].toLongLong();
    const qsizetype textBytes = arguments[3].toLongLong();
    const QString fileName = arguments.value(4);
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    const QString source = QString::fromUtf8(input.readAll());

    ScriptHost::adoptOrphans();
    QJSEngine engine;
    const QDeadlineTimer deadline(timeout);
    ScriptHost host(&engine, deadline, textBytes);
    host.install();
    limitData(memoryBytes);

    QJsonObject outcome;
    {
        Watchdog watchdog(engine, timeout);
        QStringList stack;
        const QJSValue result = engine.evaluate(source, fileName, 1, &stack);
        watchdog.stop();
        // A host call that gave up at the deadline failed because of the timeout too.
        const bool failed = result.isError() || !stack.isEmpty();
        if (watchdog.fired() || (failed && deadline.hasExpired())) {
            outcome[QStringLiteral("status")] = QStringLiteral("timeout");
            // What the script started and left running goes with the timeout.
            ScriptHost::endDescendants();
        } else if (failed) {
            outcome[QStringLiteral("status")] = QStringLiteral("error");
            outcome[QStringLiteral("message")] = errorMessage(result, stack);
        } else {
            outcome[QStringLiteral("status")] = QStringLiteral("ok");
            QString text = host.printed();
            const QString value = result.isString() || result.isNumber() || result.isBool()
                                      ? result.toString()
                                      : QString();
            if (!text.isEmpty() && !value.isEmpty())
                text += QLatin1Char('\n');
            text += value;
            outcome[QStringLiteral("value")] = text;
        }
    }
    // What it printed; on success followed by its value. Bounded like a shell script's output.
    QString text = outcome.contains(QStringLiteral("value"))
                       ? outcome.take(QStringLiteral("value")).toString()
                       : host.printed();
    if (host.droppedBytes() > 0) {
        const QByteArray head = text.toUtf8();
        QByteArray shown = head.left(textBytes);
        shown.truncate(TruncatedText::completeCharacters(shown));
        text = QString::fromUtf8(shown) + QLatin1Char('\n') +
               TruncatedText::note(shown.size(), head.size() + host.droppedBytes());
    } else {
        text = TruncatedText::bounded(text, textBytes);
    }
    if (!text.isEmpty())
        outcome[QStringLiteral("text")] = text;
    writeAll(QJsonDocument(outcome).toJson(QJsonDocument::Compact));
    return 0;
}
