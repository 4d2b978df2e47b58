// The program itself, started as a user would on the rig (X server, sound server, session
// bus, a umockdev accelerometer and USB bus): time from spawning the process to its status
// line, printed once both trigger sources run, and its resident memory once started.
#include "support/Testbed.h"

#include "Triggers/MockHidAccelerometer.h"

#include <QByteArray>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int launches = 10;

qint64 nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Kibibytes of one "Key:" line of /proc/<pid>/<file>.
long kib(pid_t pid, const char *file, const char *key)
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(file));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

struct Launch {
    double startupMs = -1;
    long rssKiB = -1, pssKiB = -1;
    bool cleanExit = false;
    QByteArray line;
};

// One line from fd within the deadline, or what arrived by then.
QByteArray readLine(int fd, qint64 deadlineNs)
{
    QByteArray line;
    char c;
    while (!line.endsWith('\n')) {
        pollfd p{fd, POLLIN, 0};
        const int left = int((deadlineNs - nowNs()) / 1'000'000);
        if (left <= 0 || ::poll(&p, 1, left) <= 0 || ::read(fd, &c, 1) != 1)
            break;
        line += c;
    }
    return line.trimmed();
}

Launch launch()
{
    Launch result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The status line is a diagnostic: it comes on standard error.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    char *argv[] = {const_cast<char *>(JOLTMATE_BINARY), nullptr};
    pid_t pid;
    const qint64 spawned = nowNs();
    const int spawnError = posix_spawn(&pid, JOLTMATE_BINARY, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawnError != 0) {
        ::close(out[0]);
        std::printf("cannot start %s: %s\n", JOLTMATE_BINARY, std::strerror(spawnError));
        return result;
    }
    // Qt's own warnings may come first.
    do
        result.line = readLine(out[0], spawned + 20'000'000'000LL);
    while (!result.line.isEmpty() && !result.line.contains("USB Monitor"));
    const qint64 printed = nowNs();
    if (!result.line.isEmpty())
        result.startupMs = double(printed - spawned) / 1e6;
    // Memory once the first turns of the event loop are over, as it sits in the tray.
    QThread::msleep(1000);
    result.rssKiB = kib(pid, "status", "VmRSS:");
    result.pssKiB = kib(pid, "smaps_rollup", "Pss:");
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.cleanExit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::close(out[0]);
    return result;
}

} // namespace

int main()
{
    // The testbed (and its accelerometer) must exist before any thread starts; the program
    // inherits the preload and the testbed through the environment.
    UMockdevTestbed *testbed = newTestbed();
    if (!umockdev_in_mock_environment()) {
        std::fprintf(stderr, "run under umockdev-wrapper (Debian package umockdev)\n");
        return 1;
    }
    QString error;
    if (MockHidAccelerometer::add(testbed, 0, &error).isEmpty()) {
        std::fprintf(stderr, "umockdev: %s\n", qPrintable(error));
        return 1;
    }
    // No diagnostics but the status line, which is what we wait for.
    qputenv("QT_LOGGING_RULES", "com.joltmate.*=false;com.joltmate.App.info=true");

    std::vector<double> startup, rss, pss;
    QByteArray firstLine;
    for (int i = 0; i < launches; ++i) {
        const Launch l = launch();
        if (l.startupMs < 0 || l.line.count("(") < 2 || l.line.contains("not running")) {
            std::printf("launch %d: both sources did not start: %s\n", i, l.line.constData());
            return 1;
        }
        if (!l.cleanExit)
            std::printf("launch %d: no clean exit on SIGTERM\n", i);
        if (firstLine.isEmpty())
            firstLine = l.line;
        startup.push_back(l.startupMs);
        rss.push_back(double(l.rssKiB) / 1024.0);
        pss.push_back(double(l.pssKiB) / 1024.0);
    }
    std::printf("status line: %s\n", firstLine.constData());
    std::printf("start-up (spawn -> both sources running): p50 %.1f ms, max %.1f ms "
                "(%d launches)\n",
                percentile(startup, 0.5), percentile(startup, 1.0), launches);
    std::printf("resident memory 1 s after start-up: RSS p50 %.1f MiB (max %.1f), PSS p50 %.1f "
                "MiB\n",
                percentile(rss, 0.5), percentile(rss, 1.0), percentile(pss, 0.5));
    g_object_unref(testbed);
    return 0;
}
