// The headless program (no display: the tray costs come on top), started as a user would on
// the rig with a sound server, a session bus and a umockdev accelerometer: its resident
// memory once started, with the default sound prepared, and what each library costs of it.
#include <umockdev.h>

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

bool waitForLine(int fd, int timeoutMs)
{
    char c;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0 || ::read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
    }
}

} // namespace

int main()
{
    // The testbed must exist before any thread starts; the program inherits it.
    UMockdevTestbed *testbed = umockdev_testbed_new();
    if (!umockdev_in_mock_environment()) {
        std::fprintf(stderr, "run under umockdev-wrapper (Debian package umockdev)\n");
        return 1;
    }
    QString error;
    if (MockHidAccelerometer::add(testbed, 0, &error).isEmpty()) {
        std::fprintf(stderr, "umockdev: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("QT_LOGGING_RULES", "com.joltmate.*=false");
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "run without a display: this is the headless figure\n");
        return 1;
    }

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Another build of the program (say, of an older commit) can be measured beside it.
    const QByteArray binary = qEnvironmentVariableIsEmpty("JOLTMATE_BENCH_BINARY")
                                  ? QByteArray(JOLTMATE_BINARY)
                                  : qgetenv("JOLTMATE_BENCH_BINARY");
    char *argv[] = {const_cast<char *>(binary.constData()), nullptr};
    pid_t pid;
    const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawnError != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return 1;
    }
    if (!waitForLine(out[0], 20000)) {
        std::fprintf(stderr, "no status line from %s\n", argv[0]);
        ::kill(pid, SIGTERM);
        return 1;
    }
    // As it sits in the tray, once the first turns of the event loop are over.
    QThread::msleep(1500);
    const std::vector<Mapping> all = mappings(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        QThread::msleep(50);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        std::printf("the program did not end on SIGTERM within 5 s\n");
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    g_object_unref(testbed);
    if (all.empty()) {
        std::fprintf(stderr, "cannot read the program's smaps\n");
        return 1;
    }

    long rss = 0, pss = 0;
    bool mediaBackend = false;
    for (const Mapping &m : all) {
        rss += m.rssKiB;
        pss += m.pssKiB;
        mediaBackend = mediaBackend || m.name.startsWith("libavcodec");
    }
    std::printf("headless joltmate 1.5 s after start (default sound prepared): RSS %.1f MiB, "
                "PSS %.1f MiB (goal for the tray program: RSS <= 40 MB)\n",
                double(rss) / 1024.0, double(pss) / 1024.0);
    std::printf("media backend (libavcodec) loaded: %s\n", mediaBackend ? "yes" : "no");
    std::printf("largest mappings by RSS (KiB):\n%8s %8s  %s\n", "RSS", "PSS", "file");
    for (int i = 0; i < topLibraries && i < int(all.size()); ++i)
        std::printf("%8ld %8ld  %s\n", all[size_t(i)].rssKiB, all[size_t(i)].pssKiB,
                    all[size_t(i)].name.constData());
    return 0;
}
