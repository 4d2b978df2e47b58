// The program started as a user would on the rig with a sound server, a session bus and a
// umockdev accelerometer, once with the X server (as it sits there with no window open) and
// once headless: its resident memory once started, with the default sound prepared, and what
// each library costs of it.
#include "support/Testbed.h"

#include "Goal.h"
#include "Triggers/MockHidAccelerometer.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int topLibraries = 15;

struct Mapping {
    QByteArray name;
    long rssKiB = 0;
    long pssKiB = 0;
};

// Rss and Pss per mapped file ([heap], [anon] and the like kept apart), largest RSS first.
std::vector<Mapping> mappings(pid_t pid)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    QHash<QByteArray, Mapping> byName;
    QByteArray current;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        if (fields[0].contains('-') && !fields[0].endsWith(':')) {
            current = fields.size() >= 6 ? fields[5] : QByteArray("[anon]");
            const qsizetype slash = current.lastIndexOf('/');
            if (slash >= 0)
                current = current.mid(slash + 1);
            byName[current].name = current;
        } else if (fields[0] == "Rss:") {
            byName[current].rssKiB += fields.value(1).toLong();
        } else if (fields[0] == "Pss:") {
            byName[current].pssKiB += fields.value(1).toLong();
        }
    }
    std::vector<Mapping> result(byName.begin(), byName.end());
    std::sort(result.begin(), result.end(),
              [](const Mapping &a, const Mapping &b) { return a.rssKiB > b.rssKiB; });
    return result;
}

// Waits for the program's status line among its diagnostics on fd.
bool waitForStatusLine(int fd, int timeoutMs)
{
    QByteArray line;
    char c;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0 || ::read(fd, &c, 1) != 1)
            return false;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.contains("Joltmate ") && line.contains("USB Monitor"))
            return true;
        line.clear();
    }
}

struct Measured {
    std::vector<Mapping> mappings;
    QByteArray failure;
};

// Starts the program (headless: without DISPLAY), lets it settle and reads its smaps.
Measured measure(bool headless)
{
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0)
        return {{}, "cannot create a pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The status line is a diagnostic: it comes on standard error.
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // Another build of the program (say, of an older commit) can be measured beside it.
    const QByteArray binary = qEnvironmentVariableIsEmpty("JOLTMATE_BENCH_BINARY")
                                  ? QByteArray(JOLTMATE_BINARY)
                                  : qgetenv("JOLTMATE_BENCH_BINARY");
    char *argv[] = {const_cast<char *>(binary.constData()), nullptr};
    std::vector<QByteArray> variables;
    for (char **e = environ; *e; ++e)
        if (!(headless && QByteArray(*e).startsWith("DISPLAY=")))
            variables.emplace_back(*e);
    std::vector<char *> envp;
    for (QByteArray &v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid;
    const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    if (spawnError != 0) {
        ::close(err[0]);
        return {{}, "cannot start " + binary};
    }
    Measured result;
    if (!waitForStatusLine(err[0], 20000)) {
        result.failure = "no status line from " + binary;
    } else {
        // As it sits there, once the first turns of the event loop are over.
        QThread::msleep(1500);
        result.mappings = mappings(pid);
        if (result.mappings.empty())
            result.failure = "cannot read the program's smaps";
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        QThread::msleep(50);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        std::printf("the program did not end on SIGTERM within 5 s\n");
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(err[0]);
    return result;
}

// Prints the totals and the largest mappings; returns the RSS in MiB.
double report(const char *label, const std::vector<Mapping> &all)
{
    long rss = 0, pss = 0;
    bool mediaBackend = false, quick = false;
    for (const Mapping &m : all) {
        rss += m.rssKiB;
        pss += m.pssKiB;
        mediaBackend = mediaBackend || m.name.startsWith("libavcodec");
        quick = quick || m.name.startsWith("libQt6Quick");
    }
    std::printf("%s 1.5 s after start (default sound prepared): RSS %.1f MiB, PSS %.1f MiB\n",
                label, double(rss) / 1024.0, double(pss) / 1024.0);
    std::printf("  media backend (libavcodec) loaded: %s; Qt Quick loaded: %s\n",
                mediaBackend ? "yes" : "no", quick ? "yes" : "no");
    std::printf("  largest mappings by RSS (KiB):\n  %8s %8s  %s\n", "RSS", "PSS", "file");
    for (int i = 0; i < topLibraries && i < int(all.size()); ++i)
        std::printf("  %8ld %8ld  %s\n", all[size_t(i)].rssKiB, all[size_t(i)].pssKiB,
                    all[size_t(i)].name.constData());
    return double(rss) / 1024.0;
}

} // namespace

int main()
{
    // The testbed must exist before any thread starts; the program inherits it.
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
    // Only the status line, which says the program is up.
    qputenv("QT_LOGGING_RULES", "com.joltmate.*=false;com.joltmate.App.info=true");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "run with an X server (rig: --needs x11)\n");
        return 1;
    }

    bool ok = true;
    for (const bool headless : {false, true}) {
        const Measured m = measure(headless);
        if (!m.failure.isEmpty()) {
            std::printf("%s\n", m.failure.constData());
            ok = false;
            continue;
        }
        // Without a tray on this display the settings window opens at start: the tray
        // figure, and its goal, are bench_Tray's.
        report(headless ? "headless joltmate"
                        : "joltmate with a display and no tray (the settings "
                          "window opens)",
               m.mappings);
    }
    g_object_unref(testbed);
    return ok ? 0 : 1;
}
