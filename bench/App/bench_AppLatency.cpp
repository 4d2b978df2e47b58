// The whole automation on the rig, one coordinator with the real platform services:
// - a uevent sent to the udev monitor socket -> the mapped action's execute starting;
// - a scripted hidraw input report -> panic mode's run starting (then panic runs for real);
// - USB mapped to the shell script action against the usual do-it-yourself pipeline,
//   udevadm monitor | while read ... running the script with zsh (as Joltmate does), then
//   with /bin/sh, on the same uevents: from the send to the user's script stamping
//   CLOCK_MONOTONIC itself. Joltmate's zsh is prepared ahead of the event and sources the
//   script when the run begins; the floors below are what a shell started at the event
//   costs (the action's way when no prepared shell is fit to take the run).
// Every uevent is stamped right before its own send() on a socket connected beforehand.
#include "support/Testbed.h"

#include "App/AppViewModel.h"
#include "Goal.h"
#include "JumpingClock.h"

#include "Actions/PanicAction.h"
#include "Platform/Platform.h"
#include "Platform/ProcessLauncher.h"
#include "ProbeAction.h"
#include "Triggers/MockHidAccelerometer.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/RawUevent.h"
#include "Triggers/USBTrigger.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

extern char **environ;

namespace {

constexpr int usbPlugs = 200;
// Each removal waits out its settling window in real time.
constexpr int usbRemovals = 10;
// Joltmate's USB settling clock: every plug below jumps it past the previous window, as if
// each device were plugged alone.
JumpingClock *settlingClock = nullptr;
constexpr int slaps = 200;
constexpr int scriptRuns = 200;
constexpr int floorRuns = 100;
constexpr int settling = int(MotionSensorTrigger::settlingSamples);

UMockdevTestbed *testbed = nullptr;
// Cleared when a part could not measure all it should: the run then fails.
bool complete = true;

qint64 nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(ms * 1000)));
}

// Not a number with no samples: a goal then says it was not measured.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

struct Figures {
    double p50 = std::numeric_limits<double>::quiet_NaN(), p99 = p50;
    int misses = 0; // samples expected and not taken: each counts against a goal
};

// A part that sees fewer samples than expected fails the run unless they may be missing.
Figures print(const char *label, const std::vector<double> &us, int expected, bool mayMiss = false)
{
    const int misses = std::max(0, expected - int(us.size()));
    if (!mayMiss && misses)
        complete = false;
    const Figures f{percentile(us, 0.5), percentile(us, 0.99), mayMiss ? 0 : misses};
    std::printf("%-52s p50 %8.1f us  p99 %8.1f us  max %8.1f us  (%zu of %d)\n", label, f.p50,
                f.p99, percentile(us, 1.0), us.size(), expected);
    std::fflush(stdout);
    return f;
}

// Runs work on its own thread while the main loop sleeps in its poll, as it would while
// waiting for a real device. (processEvents with a time limit would not sleep: it returns
// at once when nothing is pending, and the loop around it would spin the main thread.)
void whileLoopRuns(const std::function<void()> &work)
{
    QEventLoop loop;
    std::thread thread([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    QCoreApplication::processEvents();
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const qint64 deadline = nowNs() + qint64(timeoutMs) * 1'000'000;
    while (!condition()) {
        if (nowNs() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
}

// A datagram socket connected to one monitor socket of the umockdev preload.
int connectTo(const QString &socketPath)
{
    const QByteArray path = socketPath.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lines a script's stamp helper appended, read as they arrive.
class StampFile {
public:
    explicit StampFile(QString path) : m_path(std::move(path))
    {
        QFile(m_path).open(QIODevice::WriteOnly | QIODevice::Truncate);
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    }
    ~StampFile() { ::close(m_fd); }
    StampFile(const StampFile &) = delete;
    StampFile &operator=(const StampFile &) = delete;

    const QString &path() const { return m_path; }
    size_t count()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\n') {
                    m_stamps.push_back(m_partial.toLongLong());
                    m_partial.clear();
                } else {
                    m_partial += buffer[i];
                }
            }
        }
        return m_stamps.size();
    }
    qint64 at(size_t i) const { return m_stamps[i]; }

private:
    QString m_path;
    int m_fd = -1;
    QByteArray m_partial;
    std::vector<qint64> m_stamps;
};

QString writeScript(const QDir &dir, const QString &name, const QString &stamps)
{
    const QString helper = QCoreApplication::applicationDirPath() + "/monotonic-stamp";
    const QString path = dir.filePath(name);
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(QStringLiteral("#!/bin/sh\n'%1' '%2'\n").arg(helper, stamps).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    return path;
}

// --- uevent -> mapped action's execute --------------------------------------------------

void usbToExecute(AppViewModel &vm, JumpingClock &clock)
{
    TriggerSettings settings = vm.triggerSettings();
    settings = settings.with(QStringLiteral("usb"),
                             TriggerConfig{true, ActionType::playSound, USBEventFilter::both});
    vm.setTriggerSettings(settings);

    const auto sound = vm.actionEngine()->handlers().value(ActionType::playSound);
    std::atomic<int> started{0};
    std::atomic<qint64> startedNs{0};
    // A probe instead of the sound: 400 overlapping plays would time the media backend.
    vm.actionEngine()->registerHandler(std::make_shared<ProbeAction>(ActionType::playSound, [&] {
        startedNs = nowNs();
        ++started;
    }));

    const RawUevent::Link link;
    std::vector<double> plugUs, removalUs;
    const auto sendAndWait = [&](const QByteArray &datagram, int count, int timeoutMs,
                                 std::vector<double> &into) {
        const qint64 sent = nowNs();
        link.send(datagram);
        if (!waitFor([&] { return started >= count; }, timeoutMs)) {
            std::printf("a uevent never started its action\n");
            complete = false;
            return false;
        }
        into.push_back(double(startedNs - sent) / 1000.0);
        return true;
    };
    whileLoopRuns([&] {
        // A device alone in its window: the clock jumps past the previous one first.
        for (int i = 0; i < usbPlugs; ++i) {
            sleepMs(2);
            clock.jump(10 * PlugSettler::settlingWindowMs);
            if (!sendAndWait(RawUevent::usbDevice("add", 10000 + quint64(i)), i + 1, 2000, plugUs))
                return;
        }
        for (int i = 0; i < usbRemovals; ++i) {
            clock.jump(10 * PlugSettler::settlingWindowMs);
            if (!sendAndWait(RawUevent::usbDevice("remove", 11000 + quint64(i)), usbPlugs + i + 1,
                             2000 + int(PlugSettler::settlingWindowMs), removalUs))
                return;
        }
    });
    const Figures plugged =
        print("uevent add -> execute start (playSound probe)", plugUs, usbPlugs);
    // The resolver's share: it records the trigger and writes the log entry (and so
    // logs.json) before the run can start.
    std::vector<double> resolverUs;
    const TriggerEvent plug{TriggerType::usbConnect, QDateTime::currentDateTimeUtc(), {}};
    for (int i = 0; i < usbPlugs; ++i) {
        const qint64 start = nowNs();
        [[maybe_unused]] const auto types = vm.handleTrigger(plug);
        resolverUs.push_back(double(nowNs() - start) / 1000.0);
    }
    print("  of which the resolver (handleTrigger)", resolverUs, usbPlugs);
    const Figures removed =
        print("uevent remove -> execute start (playSound probe)", removalUs, usbRemovals);
    printGoal("uevent add -> mapped action's execute start, p99 (device alone in its window)",
              plugged.p99 / 1000.0, "ms", 1.0, plugged.misses);
    // A removal waits one settling window by design (a re-enumeration must not fire).
    std::printf("%-52s p99 %8.1f us\n", "  removal beyond its settling window",
                removed.p99 - double(PlugSettler::settlingWindowMs) * 1000.0);
    vm.actionEngine()->registerHandler(sound);
}

// --- uevent -> a device rule's action -------------------------------------------------

// A YubiKey's plug-in as udev announces it, on a port of its own.
QByteArray keyPlug(int i)
{
    using namespace RawUevent;
    return message(properties(
        {"ACTION=add", "DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-9", "SUBSYSTEM=usb",
         "SEQNUM=" + QByteArray::number(30000 + i), "DEVTYPE=usb_device", "PRODUCT=1050/407/543",
         "TYPE=0/0/0", "ID_VENDOR_ID=1050", "ID_MODEL_ID=0407", "ID_SERIAL_SHORT=9876543"}));
}

// The plug of a device that the last of `count` rules answers (the others name other
// devices), to the rule's action; and the resolver's share.
void rulesToExecute(AppViewModel &vm, JumpingClock &clock)
{
    const auto screenshot = vm.actionEngine()->handlers().value(ActionType::captureScreenshot);
    std::atomic<int> started{0};
    std::atomic<qint64> startedNs{0};
    vm.actionEngine()->registerHandler(
        std::make_shared<ProbeAction>(ActionType::captureScreenshot, [&] {
            startedNs = nowNs();
            ++started;
        }));
    const RawUevent::Link link;
    Figures resolver[2];
    int run = 0;
    for (const int count : {1, 100}) {
        TriggerSettings settings = vm.triggerSettings();
        settings.deviceRules = DeviceRules{};
        for (int k = 0; k + 1 < count; ++k) {
            settings.deviceRules.rules << DeviceRule::forDevice(
                USBDevice{"abcd",
                          QStringLiteral("%1").arg(k, 4, 16, QLatin1Char('0')),
                          {},
                          "Other",
                          {},
                          false},
                USBEventFilter::both, ActionType::showDesktop);
        }
        settings.deviceRules.rules
            << DeviceRule::forDevice(USBDevice{"1050", "0407", "9876543", "YubiKey", {}, false},
                                     USBEventFilter::both, ActionType::captureScreenshot);
        vm.setTriggerSettings(settings);

        std::vector<double> us;
        const int before = started;
        whileLoopRuns([&] {
            for (int i = 0; i < usbPlugs; ++i) {
                sleepMs(2);
                clock.jump(10 * PlugSettler::settlingWindowMs);
                const qint64 sent = nowNs();
                link.send(keyPlug(run * usbPlugs + i));
                if (!waitFor([&] { return started >= before + i + 1; }, 2000)) {
                    std::printf("a uevent never started its rule's action\n");
                    complete = false;
                    return;
                }
                us.push_back(double(startedNs - sent) / 1000.0);
            }
        });
        const QByteArray label = QByteArray("uevent add -> rule's action start, ") +
                                 QByteArray::number(count) + (count == 1 ? " rule" : " rules");
        print(label.constData(), us, usbPlugs);

        const TriggerEvent plug{TriggerType::usbConnect, QDateTime::currentDateTimeUtc(),
                                USBEventDevices::metadata({USBDevice{"1050", "0407", "9876543",
                                                                     "YubiKey", "1-9", false}})};
        std::vector<double> resolverUs;
        for (int i = 0; i < usbPlugs; ++i) {
            const qint64 start = nowNs();
            [[maybe_unused]] const auto types = vm.handleTrigger(plug);
            resolverUs.push_back(double(nowNs() - start) / 1000.0);
        }
        resolver[run] = print("  of which the resolver (handleTrigger)", resolverUs, usbPlugs);
        ++run;
    }
    // Noise can make the difference negative: no rule costs less than none.
    printGoal("100 device rules add to the resolver, p99",
              std::max(0.0, resolver[1].p99 - resolver[0].p99), "us", 50.0,
              resolver[0].misses + resolver[1].misses);
    TriggerSettings settings = vm.triggerSettings();
    settings.deviceRules = DeviceRules{};
    vm.setTriggerSettings(settings);
    vm.actionEngine()->registerHandler(screenshot);
}

// --- hidraw report -> panic mode's run ------------------------------------------------------

using MockHidAccelerometer::report;

void slapToPanic(AppViewModel &vm, int nodeFd)
{
    vm.config()->setSlapCooldown(0.06);
    const auto panic = vm.actionEngine()->handlers().value(ActionType::panic);
    struct Start {
        int knock;
        qint64 ns;
        bool engage;
    };
    std::vector<Start> starts;
    std::atomic<int> knock{-1};
    std::atomic<int> startCount{0};
    // Stamps, then hands the run to the real panic mode, so every other run engages.
    vm.actionEngine()->registerHandler(std::make_shared<ProbeAction>(
        ActionType::panic,
        [&] {
            starts.push_back({knock.load(), nowNs(), !vm.panicAction()->isPanicActive()});
            ++startCount;
        },
        panic));

    const QByteArray rest = report(0, 0, -1);
    const QByteArray hit = report(1.5, 0, -1);
    std::vector<qint64> sentNs(slaps, 0);
    // The node is a byte stream: reports 5 ms apart arrive one per read.
    const auto write = [nodeFd](const QByteArray &r) {
        return ::write(nodeFd, r.constData(), size_t(r.size())) == r.size();
    };
    int missed = 0;
    whileLoopRuns([&] {
        for (int i = 0; i < settling + 20; ++i) {
            write(rest);
            sleepMs(5);
        }
        for (int k = 0; k < slaps; ++k) {
            sleepMs(5);
            const int before = startCount;
            knock = k;
            sentNs[size_t(k)] = nowNs();
            write(hit);
            if (!waitFor([&] { return startCount > before; }, 500))
                ++missed;
            // Long enough for the filter to ring down and the cooldown to pass.
            for (int i = 0; i < 15; ++i) {
                sleepMs(5);
                write(rest);
            }
        }
    });
    std::vector<double> engageUs, allUs;
    std::vector<int> runsPerKnock(slaps, 0);
    for (const Start &s : starts) {
        if (s.knock < 0)
            continue;
        if (++runsPerKnock[size_t(s.knock)] > 1)
            continue;
        const double us = double(s.ns - sentNs[size_t(s.knock)]) / 1000.0;
        allUs.push_back(us);
        if (s.engage)
            engageUs.push_back(us);
    }
    // A knock can share one read with the next report and be lost: noted, not fatal.
    print("hidraw report -> panic engage start", engageUs, slaps / 2, true);
    print("hidraw report -> panic execute start (both ways)", allUs, slaps, true);
    const auto extra =
        std::count_if(runsPerKnock.begin(), runsPerKnock.end(), [](int n) { return n > 1; });
    if (missed || extra)
        std::printf("  (%d knocks ran nothing, %ld ran twice)\n", missed, long(extra));
    vm.actionEngine()->registerHandler(panic);
}

// --- Shell script: Joltmate against udevadm monitor | while read ---------------------------

// Spawn -> stamp of the same script with no watcher in between: the shell's and the
// helper's own start-up. Joltmate runs the user's script with zsh, the pipeline with sh.
// The zsh ways take turns, so they see the same conditions on the machine: a bare
// posix_spawn, the platform's launcher (as the shell action starts a script with no
// prepared shell), and
// QProcess (which the action used before; Qt 6.4 forks this whole process).
void scriptFloors(const QString &script, StampFile &stamps)
{
    const QByteArray path = QFile::encodeName(script);
    const auto launcher = Platform::createProcessLauncher();
    const auto bare = [&path](const char *shell) {
        char *argv[] = {const_cast<char *>(shell), const_cast<char *>(path.constData()), nullptr};
        pid_t pid;
        if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0)
            return;
        int status;
        waitpid(pid, &status, 0);
    };
    const auto launched = [&] {
        ChildProcessRequest request{QStringLiteral("/bin/zsh"),
                                    {QStringLiteral("--"), script},
                                    QFileInfo(script).path(),
                                    std::nullopt};
        QString error;
        const auto child = launcher->start(request, &error);
        // Sleeps in the event loop as the program does (processEvents with a time spins).
        QEventLoop loop;
        if (child && child->isRunning()) {
            QObject::connect(child.get(), &ChildProcess::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
    };
    const auto qprocess = [&] {
        QProcess process;
        process.setWorkingDirectory(QFileInfo(script).path());
        const QStringList arguments{QStringLiteral("--"), script};
        process.start(QStringLiteral("/bin/zsh"), arguments);
        process.waitForFinished(3000);
    };
    const std::vector<std::pair<const char *, std::function<void()>>> ways{
        {"floor: posix_spawn /bin/sh script -> stamp", [&] { bare("/bin/sh"); }},
        {"floor: posix_spawn /bin/zsh script -> stamp", [&] { bare("/bin/zsh"); }},
        {"floor: ProcessLauncher /bin/zsh script -> stamp", launched},
        {"floor: QProcess /bin/zsh script -> stamp", qprocess}};
    std::vector<std::vector<double>> us(ways.size());
    for (int i = 0; i < floorRuns; ++i) {
        for (size_t k = 0; k < ways.size(); ++k) {
            const size_t w = (k + size_t(i)) % ways.size();
            const size_t before = stamps.count();
            const qint64 spawned = nowNs();
            ways[w].second();
            if (stamps.count() > before)
                us[w].push_back(double(stamps.at(before) - spawned) / 1000.0);
        }
    }
    for (size_t w = 0; w < ways.size(); ++w)
        print(ways[w].first, us[w], floorRuns);
}

struct Target {
    int fd;
    StampFile *stamps;
    std::vector<double> us;
    std::vector<qint64> sentNs;
};

// Sends each uevent to every target (in turn, first one first on even samples), stamping
// right before each send, and waits for every target's script to stamp.
bool sendTo(std::vector<Target *> targets, int samples, bool measure)
{
    bool ok = true;
    whileLoopRuns([&] {
        for (int i = 0; i < samples && ok; ++i) {
            sleepMs(5);
            const QByteArray datagram = RawUevent::usbDevice("add", 20000 + quint64(i));
            settlingClock->jump(10 * PlugSettler::settlingWindowMs);
            std::vector<size_t> before;
            std::vector<qint64> sent;
            for (Target *t : targets)
                before.push_back(t->stamps->count());
            std::vector<size_t> order(targets.size());
            for (size_t k = 0; k < order.size(); ++k)
                order[k] = i % 2 ? order.size() - 1 - k : k;
            sent.resize(targets.size());
            for (size_t k : order) {
                sent[k] = nowNs();
                ::send(targets[k]->fd, datagram.constData(), size_t(datagram.size()), MSG_DONTWAIT);
            }
            for (size_t k = 0; k < targets.size(); ++k) {
                Target *t = targets[k];
                if (!waitFor([&] { return t->stamps->count() > before[k]; }, 3000)) {
                    std::printf("a script never started (%s)\n", qPrintable(t->stamps->path()));
                    ok = false;
                    complete = false;
                    break;
                }
                if (measure) {
                    t->us.push_back(double(t->stamps->at(before[k]) - sent[k]) / 1000.0);
                    t->sentNs.push_back(sent[k]);
                }
            }
        }
    });
    return ok;
}

// The pipeline that runs the script with the same shell as Joltmate is the measure; a
// comparison that could not run says so in the goals.
void scriptGoals(const QString &shell, const Figures &joltmate, const Figures &pipeline)
{
    if (shell != QLatin1String("/bin/zsh"))
        return;
    const int misses = joltmate.misses + pipeline.misses;
    printGoal("uevent -> script start, Joltmate / udevadm pipeline with zsh, p50",
              joltmate.p50 / pipeline.p50, "x", 1.0, misses);
    printGoal("uevent -> script start, Joltmate / udevadm pipeline with zsh, p99",
              joltmate.p99 / pipeline.p99, "x", 1.0, misses);
}

void scriptComparison(AppViewModel &vm, const QByteArray &preload, const QString &shell,
                      bool floors)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    StampFile joltmateStamps(folder.filePath("joltmate.stamps"));
    StampFile diyStamps(folder.filePath("diy.stamps"));
    StampFile floorStamps(folder.filePath("floor.stamps"));
    const QString joltmateScript = writeScript(folder, "joltmate.sh", joltmateStamps.path());
    const QString diyScript = writeScript(folder, "diy.sh", diyStamps.path());
    const QString floorScript = writeScript(folder, "floor.sh", floorStamps.path());

    if (floors) {
        scriptFloors(floorScript, floorStamps);
    }

    TriggerSettings settings = vm.triggerSettings();
    settings = settings.with(QStringLiteral("usb"),
                             TriggerConfig{true, ActionType::runShellScript, USBEventFilter::both});
    vm.setTriggerSettings(settings);
    vm.setShellScriptPath(joltmateScript);
    // Splits Joltmate's time at the run's start; the real action then starts the script.
    const auto shellAction = vm.actionEngine()->handlers().value(ActionType::runShellScript);
    std::vector<qint64> executeNs;
    int runs = 0, finished = 0;
    QObject counting; // ends the connection below with this part
    vm.actionEngine()->registerHandler(std::make_shared<ProbeAction>(
        ActionType::runShellScript,
        [&] {
            executeNs.push_back(nowNs());
            ++runs;
        },
        shellAction));
    QObject::connect(
        vm.actionEngine(), &ActionEngine::runFinished, &counting,
        [&finished](ActionType type) { finished += type == ActionType::runShellScript; });

    const QStringList ours = RawUevent::monitorSockets();
    QProcess pipeline;
    // Its own process group, so udevadm and the loop end with it.
    pipeline.setChildProcessModifier([] { ::setpgid(0, 0); });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JM_PRELOAD", QString::fromLocal8Bit(preload));
    env.insert("JM_SCRIPT", diyScript);
    env.insert("JM_SHELL", shell);
    pipeline.setProcessEnvironment(env);
    pipeline.setStandardOutputFile(QProcess::nullDevice());
    pipeline.setStandardErrorFile(folder.filePath("pipeline.log"));
    // Only udevadm needs the preload to hear umockdev; the scripts run as on a real
    // system, like Joltmate's.
    // A later pipeline's udevadm must not reuse an earlier one's descriptor number: the
    // preload names each monitor socket after it.
    env.insert("JM_SPARE_FDS", floors ? "" : "3 4 5 6 7");
    pipeline.setProcessEnvironment(env);
    pipeline.start("/bin/sh",
                   {"-c", "for fd in $JM_SPARE_FDS; do eval \"exec $fd</dev/null\"; done; "
                          "LD_PRELOAD=\"$JM_PRELOAD\" udevadm monitor --udev "
                          "--subsystem-match=usb/usb_device --property | "
                          "while read -r line; do case \"$line\" in ACTION=*) "
                          "\"$JM_SHELL\" \"$JM_SCRIPT\" ;; esac; done"});
    if (!pipeline.waitForStarted(5000)) {
        std::printf("udevadm pipeline did not start: %s\n", qPrintable(pipeline.errorString()));
        complete = false;
        scriptGoals(shell, {}, {});
        return;
    }
    QString theirs;
    QElapsedTimer waited;
    waited.start();
    while (theirs.isEmpty() && waited.elapsed() < 5000) {
        for (const QString &s : RawUevent::monitorSockets())
            if (!ours.contains(s))
                theirs = s;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const auto stop = [&pipeline] {
        if (pipeline.state() != QProcess::NotRunning) {
            ::kill(-pid_t(pipeline.processId()), SIGTERM);
            pipeline.waitForFinished(3000);
        }
    };
    if (theirs.isEmpty()) {
        QFile log(folder.filePath("pipeline.log"));
        log.open(QIODevice::ReadOnly);
        std::printf("udevadm monitor opened no monitor socket of its own (needs the Debian "
                    "package udev; two monitors on the same fd number collide): %s\n",
                    log.readAll().constData());
        stop();
        complete = false;
        scriptGoals(shell, {}, {});
        return;
    }

    std::vector<int> fds;
    for (const QString &s : ours)
        fds.push_back(connectTo(s));
    Target joltmate{fds.front(), &joltmateStamps, {}, {}};
    Target diy{connectTo(theirs), &diyStamps, {}, {}};
    // Warm-up until udevadm answers: it may still be setting up after its bind.
    bool ready = false;
    for (int i = 0; i < 10 && !ready; ++i)
        ready = sendTo({&diy}, 1, false);
    ready = ready && sendTo({&joltmate}, 5, false);
    executeNs.clear();
    Figures j, d;
    if (!ready)
        j.misses = d.misses = scriptRuns;
    // Alone: each uevent reaches one of the two, taking turns, so both see the same
    // conditions on the machine.
    for (int i = 0; i < scriptRuns && ready; ++i)
        ready = sendTo({&joltmate}, 1, true) && sendTo({&diy}, 1, true);
    if (ready) {
        std::vector<double> toExecute, toScript;
        for (size_t i = 0; i < executeNs.size() && i < joltmate.sentNs.size(); ++i) {
            toExecute.push_back(double(executeNs[i] - joltmate.sentNs[i]) / 1000.0);
            toScript.push_back(joltmate.us[i] - toExecute.back());
        }
        const QByteArray diyLabel = "udevadm | while read " + shell.toUtf8() + " -> script start";
        print("alone:  Joltmate uevent -> execute start", toExecute, scriptRuns);
        print("alone:  Joltmate execute start -> script start", toScript, scriptRuns);
        j = print("alone:  Joltmate uevent -> script start", joltmate.us, scriptRuns);
        d = print(("alone:  " + diyLabel).constData(), diy.us, scriptRuns);
        std::printf("alone:  Joltmate / udevadm pipeline with %s: p50 x%.2f, p99 x%.2f\n",
                    qPrintable(shell), j.p50 / d.p50, j.p99 / d.p99);
        joltmate.us.clear();
        diy.us.clear();
        if (sendTo({&joltmate, &diy}, scriptRuns, true)) {
            const Figures j2 =
                print("side by side: Joltmate uevent -> script start", joltmate.us, scriptRuns);
            const Figures d2 = print(("side by side: " + diyLabel).constData(), diy.us, scriptRuns);
            std::printf("side by side: Joltmate / udevadm pipeline with %s: p50 x%.2f, p99 x%.2f\n",
                        qPrintable(shell), j2.p50 / d2.p50, j2.p99 / d2.p99);
        }
    }
    scriptGoals(shell, j, d);
    for (int fd : fds)
        ::close(fd);
    ::close(diy.fd);
    stop();
    // The last scripts may still be exiting: let their runs end before the next part.
    waited.restart();
    while (finished < runs && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    vm.actionEngine()->registerHandler(shellAction);
}

bool addAccelerometer()
{
    QString error;
    if (MockHidAccelerometer::add(testbed, 0, &error).isEmpty()) {
        std::fprintf(stderr, "umockdev: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The testbed must exist before any thread starts.
    testbed = newTestbed();
    // A diagnostic line per event would time the terminal, not the automation
    // (JOLTMATE_BENCH_LOG=1 shows them).
    qunsetenv("QT_LOGGING_RULES");
    QLoggingCategory::setFilterRules(qEnvironmentVariableIsSet("JOLTMATE_BENCH_LOG")
                                         ? QStringLiteral("com.joltmate.*=true")
                                         : QStringLiteral("com.joltmate.*=false"));
    QGuiApplication app(argc, argv);
    if (!umockdev_in_mock_environment()) {
        std::fprintf(stderr, "run under umockdev-wrapper (Debian package umockdev)\n");
        return 1;
    }
    if (!addAccelerometer())
        return 1;
    // The preload stays in this process; children (the user's scripts) start without it.
    const QByteArray preload = qgetenv("LD_PRELOAD");
    qunsetenv("LD_PRELOAD");

    PlatformServices services = PlatformServices::system();
    const auto usbClock = std::make_shared<JumpingClock>();
    settlingClock = usbClock.get();
    services.settlingClock = usbClock;
    AppViewModel vm(services);
    if (!vm.motionSensor()->isActive() || !vm.usbTrigger()->isActive()) {
        std::fprintf(stderr, "a trigger source did not start:\n%s\n",
                     qPrintable(vm.sourcesStatus()));
        return 1;
    }
    const int nodeFd = umockdev_testbed_get_dev_fd(testbed, "/dev/hidraw0");
    if (nodeFd < 0) {
        std::fprintf(stderr, "umockdev gave no fd for /dev/hidraw0\n");
        return 1;
    }

    // Arguments pick some of the parts: usb, slap, script; none runs all three.
    const QStringList parts = app.arguments().mid(1);
    const auto wanted = [&parts](const char *part) {
        return parts.isEmpty() || parts.contains(QLatin1String(part));
    };
    if (wanted("usb")) {
        usbToExecute(vm, *usbClock);
        rulesToExecute(vm, *usbClock);
    }
    if (wanted("slap"))
        slapToPanic(vm, nodeFd);
    if (wanted("script")) {
        scriptComparison(vm, preload, QStringLiteral("/bin/zsh"), true);
        scriptComparison(vm, preload, QStringLiteral("/bin/sh"), false);
    }
    g_object_unref(testbed);
    return complete ? 0 : 1;
}
