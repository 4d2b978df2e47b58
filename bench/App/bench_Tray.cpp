// The program in an XEmbed tray (trayer) on the rig's X server: process start to the tray
// icon on screen (its window embedded in trayer and mapped, as the X server reports it), its
// memory sitting in the tray before any click (RSS and private), and a click on the icon (an
// XTest click from a running xdotool, timed from its press, which is what opens the panel) to
// the panel's first frame, first open and later ones. Then the same program beside a
// StatusNotifier watcher and host on the session bus: process start to the watcher's
// StatusNotifierItemRegistered for its item and to the host's first read of its icon.
#include "Goal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace {

constexpr int launches = 8;
// Counted per launch, after the first open: 8 launches give 8 first-open samples and 8 x 5 = 40
// later ones.
constexpr int laterOpens = 5;

// Not a number with no samples: a goal then says it was not measured.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Kibibytes summed over the "Key:" lines of /proc/<pid>/<file>.
long kib(qint64 pid, const char *file, const QStringList &keys)
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    long total = 0;
    // What follows the key is padding, the number and a unit: "VmRSS:   51200 kB" adds 51200. A
    // file without a matching line yields 0, while one that cannot be opened yields -1.
    for (const QByteArray &line : status.readAll().split('\n'))
        for (const QString &key : keys)
            if (line.startsWith(key.toLatin1()))
                total += line.mid(key.size()).trimmed().split(' ').first().toLong();
    return total;
}

qint64 monotonicNs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The n-th "Panel shown" line in seen: the latency the program measured from the click's
// activation, and the frame's CLOCK_MONOTONIC time.
struct PanelShown {
    double insideMs = -1;
    qint64 frameNs = -1;
};
PanelShown panelShown(const QByteArray &seen, int n)
{
    static const QRegularExpression pattern(
        QStringLiteral("Panel shown: first frame ([0-9.]+) ms after the open request \\(monotonic "
                       "([0-9]+) ns\\)"));
    auto it = pattern.globalMatch(QString::fromUtf8(seen));
    for (int i = 0; it.hasNext(); ++i) {
        const auto match = it.next();
        if (i == n)
            return {match.captured(1).toDouble(), match.captured(2).toLongLong()};
    }
    return {};
}

// The X server's view of the tray: which windows belong to which process, and whether a
// process's window sits mapped inside trayer's.
class XView {
public:
    XView() : m_x(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_x))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        auto *reply =
            xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, 11, "_NET_WM_PID"), nullptr);
        if (reply)
            m_pidAtom = reply->atom;
        free(reply);
    }
    ~XView() { xcb_disconnect(m_x); }
    XView(const XView &) = delete;
    XView &operator=(const XView &) = delete;

    bool ok() const { return xcb_connection_has_error(m_x) == 0 && m_pidAtom != 0; }

    // Every window under root whose _NET_WM_PID is pid.
    std::vector<xcb_window_t> windowsOf(qint64 pid) const
    {
        std::vector<xcb_window_t> found;
        for (xcb_window_t w : descendants(m_root))
            if (pidOf(w) == pid)
                found.push_back(w);
        return found;
    }

    // Whether a window of pid is viewable somewhere under one of the containers.
    bool shownInside(const std::vector<xcb_window_t> &containers, qint64 pid) const
    {
        for (xcb_window_t container : containers)
            for (xcb_window_t w : descendants(container)) {
                if (pidOf(w) != pid)
                    continue;
                auto *attributes = xcb_get_window_attributes_reply(
                    m_x, xcb_get_window_attributes(m_x, w), nullptr);
                const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                free(attributes);
                if (viewable)
                    return true;
            }
        return false;
    }

private:
    std::vector<xcb_window_t> descendants(xcb_window_t top) const
    {
        std::vector<xcb_window_t> all, pending{top};
        while (!pending.empty()) {
            const xcb_window_t w = pending.back();
            pending.pop_back();
            auto *tree = xcb_query_tree_reply(m_x, xcb_query_tree(m_x, w), nullptr);
            if (!tree)
                continue;
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                all.push_back(children[i]);
                pending.push_back(children[i]);
            }
            free(tree);
        }
        return all;
    }

    qint64 pidOf(xcb_window_t w) const
    {
        auto *reply = xcb_get_property_reply(
            m_x, xcb_get_property(m_x, 0, w, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        free(reply);
        return pid;
    }

    xcb_connection_t *m_x;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};

// One line a helper printed, read as it comes; empty after timeoutMs or once it ended.
QByteArray readLine(QProcess &process, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine() && clock.elapsed() < timeoutMs &&
           process.state() == QProcess::Running)
        process.waitForReadyRead(10);
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

bool startHelper(QProcess &helper, const char *script, const QByteArray &ready)
{
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-u"), QString::fromUtf8(script)});
    if (!helper.waitForStarted()) {
        std::fprintf(stderr, "/usr/bin/python3 is missing: install python3-gi\n");
        return false;
    }
    const QByteArray line = readLine(helper, 15000);
    if (line != ready) {
        std::fprintf(stderr, "%s did not start (install python3-gi): %s\n", script,
                     line.constData());
        return false;
    }
    return true;
}

// Launches of the program with a StatusNotifier watcher and host on the bus: ms from the
// spawn to the watcher's signal for its item, to the host's icon read returning, and to
// the program's own "Tray icon shown" line; what the item served, from the last launch.
struct StatusNotifierStartup {
    std::vector<double> registered, iconRead, logged;
    std::string served;
    int misses = 0;
};

StatusNotifierStartup statusNotifierStartup(const QProcessEnvironment &env, int count)
{
    StatusNotifierStartup result;
    QProcess watcher, host;
    if (!startHelper(watcher, JOLTMATE_SNI_WATCHER, "watcher ready") ||
        !startHelper(host, JOLTMATE_SNI_HOST, "host ready")) {
        result.misses = count;
        return result;
    }
    for (int i = 0; i < count; ++i) {
        host.readAll();
        watcher.readAll();
        QProcess app;
        app.setProcessEnvironment(env);
        const qint64 spawnNs = monotonicNs();
        app.start(QStringLiteral(JOLTMATE_BINARY));
        app.waitForStarted();
        QByteArray seen;
        double registered = -1, iconRead = -1, lineSeen = -1;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000 && app.state() == QProcess::Running &&
               (iconRead < 0 || lineSeen < 0)) {
            seen += app.readAllStandardError() + app.readAllStandardOutput();
            if (lineSeen < 0 && seen.contains("Tray icon shown"))
                lineSeen = double(monotonicNs() - spawnNs) / 1e6;
            app.waitForReadyRead(1);
            host.waitForReadyRead(1);
            while (host.canReadLine()) {
                const QList<QByteArray> words = host.readLine().trimmed().split(' ');
                const double ms = double(words.last().toLongLong() - spawnNs) / 1e6;
                if (words.first() == "registered" && words.size() == 3)
                    registered = ms;
                else if (words.first() == "icon" && words.size() >= 4 && registered >= 0) {
                    iconRead = ms;
                    result.served = (words[1] + ' ' + words[2]).toStdString();
                } else
                    std::printf("StatusNotifier launch %d: the host says %s\n", i,
                                words.join(' ').constData());
            }
        }
        if (iconRead < 0) {
            std::printf("StatusNotifier launch %d: no icon read by the host: %s\n", i,
                        seen.constData());
            ++result.misses;
        } else {
            result.registered.push_back(registered);
            result.iconRead.push_back(iconRead);
        }
        if (lineSeen >= 0)
            result.logged.push_back(lineSeen);
        app.terminate();
        app.waitForFinished(10000);
        QThread::msleep(300);
    }
    host.kill();
    host.waitForFinished();
    watcher.kill();
    watcher.waitForFinished();
    return result;
}

} // namespace

int main()
{
    QProcess tray;
    tray.start(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--heighttype"),
                QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("24")});
    if (!tray.waitForStarted()) {
        std::fprintf(stderr, "trayer is missing: install the Debian package trayer\n");
        return 1;
    }
    QThread::msleep(500);
    XView x;
    const std::vector<xcb_window_t> trayWindows =
        x.ok() ? x.windowsOf(tray.processId()) : std::vector<xcb_window_t>();
    if (trayWindows.empty()) {
        std::fprintf(stderr, "cannot find trayer's windows on the X server\n");
        return 1;
    }
    // One xdotool for every click: a click then costs a line on its input, not a process.
    QProcess clicker;
    clicker.start(QStringLiteral("xdotool"), {QStringLiteral("-")});
    if (!clicker.waitForStarted()) {
        std::fprintf(stderr, "xdotool is missing: install the Debian package xdotool\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("com.joltmate.*=false\ncom.joltmate.App.info=true\n"
                              "com.joltmate.TrayPanel.debug=true"));
    std::vector<double> startup, logged, rss, privateMiB, first, later, firstInside, laterInside;
    std::vector<double> minimalRss;
    for (int i = 0; i < launches; ++i) {
        {
            // The minimal tray program first, in the same tray, sitting as long.
            QProcess minimal;
            minimal.setProcessEnvironment(env);
            minimal.start(QStringLiteral(MINIMAL_TRAY_BINARY));
            minimal.waitForStarted();
            QElapsedTimer clock;
            clock.start();
            while (!x.shownInside(trayWindows, minimal.processId()) && clock.elapsed() < 15000)
                QThread::usleep(2000);
            QThread::msleep(1000);
            minimalRss.push_back(
                double(kib(minimal.processId(), "status", {QStringLiteral("VmRSS:")})) / 1024);
            minimal.terminate();
            minimal.waitForFinished(10000);
            QThread::msleep(300);
        }
        QProcess app;
        app.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        app.start(QStringLiteral(JOLTMATE_BINARY));
        app.waitForStarted();
        QByteArray seen;
        // Polled every 2 ms: the icon window embedded in trayer's and mapped.
        double onScreen = -1, lineSeen = -1;
        while (clock.elapsed() < 15000 && app.state() == QProcess::Running) {
            seen += app.readAllStandardError() + app.readAllStandardOutput();
            if (lineSeen < 0 && seen.contains("Tray icon shown"))
                lineSeen = double(clock.nsecsElapsed()) / 1e6;
            if (x.shownInside(trayWindows, app.processId())) {
                onScreen = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
            QThread::usleep(2000);
        }
        if (onScreen < 0) {
            std::printf("launch %d: no tray icon on screen: %s\n", i, seen.constData());
            return 1;
        }
        startup.push_back(onScreen);
        while (lineSeen < 0 && clock.elapsed() < 15000 && app.state() == QProcess::Running) {
            app.waitForReadyRead(1);
            seen += app.readAllStandardError() + app.readAllStandardOutput();
            if (seen.contains("Tray icon shown"))
                lineSeen = double(clock.nsecsElapsed()) / 1e6;
        }
        if (lineSeen >= 0)
            logged.push_back(lineSeen);
        // Sitting in the tray, before any click.
        QThread::msleep(1000);
        rss.push_back(double(kib(app.processId(), "status", {QStringLiteral("VmRSS:")})) / 1024);
        privateMiB.push_back(
            double(kib(app.processId(), "smaps_rollup",
                       {QStringLiteral("Private_Clean:"), QStringLiteral("Private_Dirty:")})) /
            1024);
        // The icon sits at the tray's right end (trayer at the top right, 24 high).
        clicker.write("mousemove 1268 12\n");
        QThread::msleep(100);
        for (int open = 0; open <= laterOpens; ++open) {
            // Press, a short hold as a finger makes, release. Timed from the press: that is
            // what opens the panel, whose frame often comes before the release.
            const qint64 clickNs = monotonicNs();
            clicker.write("mousedown 1\n");
            clicker.waitForBytesWritten(1000);
            QThread::msleep(30);
            clicker.write("mouseup 1\n");
            clicker.waitForBytesWritten(1000);
            QElapsedTimer wait;
            wait.start();
            while (panelShown(seen, open).frameNs < 0 && wait.elapsed() < 10000 &&
                   app.state() == QProcess::Running) {
                app.waitForReadyRead(5);
                seen += app.readAllStandardError() + app.readAllStandardOutput();
            }
            const PanelShown shown = panelShown(seen, open);
            if (shown.frameNs < 0) {
                std::printf("launch %d: open %d showed no panel\n", i, open);
                return 1;
            }
            (open == 0 ? first : later).push_back(double(shown.frameNs - clickNs) / 1e6);
            (open == 0 ? firstInside : laterInside).push_back(shown.insideMs);
            clicker.write("key Escape\n");
            QThread::msleep(500);
        }
        app.terminate();
        app.waitForFinished(10000);
    }
    std::printf("start-up (spawn -> icon embedded and mapped in the tray): p50 %.1f ms, max %.1f "
                "ms (%d launches)\n",
                percentile(startup, 0.5), percentile(startup, 1.0), launches);
    std::printf("  the program's \"Tray icon shown\" line (after QSystemTrayIcon::show()) read: "
                "p50 %.1f ms (%zu launches)\n",
                percentile(logged, 0.5), logged.size());
    std::printf("in the tray before any click: RSS p50 %.1f MiB (max %.1f), private p50 %.1f "
                "MiB\n",
                percentile(rss, 0.5), percentile(rss, 1.0), percentile(privateMiB, 0.5));
    std::printf(
        "X click (press) -> panel's first frame: first open p50 %.1f ms (max %.1f), later opens "
        "p50 %.1f ms, p99 %.1f ms\n",
        percentile(first, 0.5), percentile(first, 1.0), percentile(later, 0.5),
        percentile(later, 0.99));
    std::printf("  the same from the program's activation: first open p50 %.1f ms, later opens "
                "p50 %.1f ms\n",
                percentile(firstInside, 0.5), percentile(laterInside, 0.5));
    std::printf("minimal Qt Widgets tray program in the same tray: RSS p50 %.1f MiB\n",
                percentile(minimalRss, 0.5));
    printGoal("resident memory sitting in the tray before any click (RSS), p50",
              percentile(rss, 0.5) * 1.048576, "MB", 40);
    char figure[160];
    std::snprintf(figure, sizeof figure,
                  "RSS in the tray before any click, p50, minus the minimal widgets tray's "
                  "(%.1f MiB)",
                  percentile(minimalRss, 0.5));
    printGoal(figure, percentile(rss, 0.5) - percentile(minimalRss, 0.5), "MiB", 6);
    printGoal("process start -> tray icon embedded and mapped in trayer, p50",
              percentile(startup, 0.5), "ms", 100);
    printGoal("X click -> panel's first frame, first open, p50", percentile(first, 0.5), "ms", 150);
    printGoal("X click -> panel's first frame, later opens, p50", percentile(later, 0.5), "ms", 30);
    // Last: with a watcher on the bus, Qt serves every tray icon as a StatusNotifierItem.
    const StatusNotifierStartup sni = statusNotifierStartup(env, launches);
    std::printf("StatusNotifier: start-up (spawn -> the watcher's StatusNotifierItemRegistered "
                "for the item): p50 %.1f ms, max %.1f ms; -> the host's first icon read (%s) "
                "returned: p50 %.1f ms, max %.1f ms (%zu launches, %d without an icon)\n",
                percentile(sni.registered, 0.5), percentile(sni.registered, 1.0),
                sni.served.c_str(), percentile(sni.iconRead, 0.5), percentile(sni.iconRead, 1.0),
                sni.iconRead.size(), sni.misses);
    std::printf("  the program's \"Tray icon shown\" line (after QSystemTrayIcon::show()) read: "
                "p50 %.1f ms (%zu launches)\n",
                percentile(sni.logged, 0.5), sni.logged.size());
    printGoal("process start -> StatusNotifierItemRegistered and the host's first icon read "
              "returned, p50",
              percentile(sni.iconRead, 0.5), "ms", 100, sni.misses);
    clicker.closeWriteChannel();
    clicker.waitForFinished(5000);
    tray.kill();
    tray.waitForFinished();
    return 0;
}
