// The program in an XEmbed tray (trayer) on the rig's X server: process start to the tray
// icon shown, its memory sitting in the tray before any click (RSS and private), and a
// click on the icon to the panel's first frame, first open and later ones (measured inside
// the program, from the click's activation to the frame).
#include "Goal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr int launches = 8;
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
    for (const QByteArray &line : status.readAll().split('\n'))
        for (const QString &key : keys)
            if (line.startsWith(key.toLatin1()))
                total += line.mid(key.size()).trimmed().split(' ').first().toLong();
    return total;
}

bool waitFor(QProcess &process, QByteArray &seen, const QByteArray &text, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains(text) && clock.elapsed() < ms && process.state() == QProcess::Running) {
        process.waitForReadyRead(5);
        seen += process.readAllStandardError() + process.readAllStandardOutput();
    }
    return seen.contains(text);
}

void run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(10000);
}

// The latency of the n-th "Panel shown" line in seen.
double panelLatency(const QByteArray &seen, int n)
{
    static const QRegularExpression pattern(
        QStringLiteral("Panel shown: first frame ([0-9.]+) ms"));
    auto it = pattern.globalMatch(QString::fromUtf8(seen));
    for (int i = 0; it.hasNext(); ++i) {
        const auto match = it.next();
        if (i == n)
            return match.captured(1).toDouble();
    }
    return -1;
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("com.joltmate.*=false\ncom.joltmate.App.info=true\n"
                              "com.joltmate.TrayPanel.debug=true"));
    std::vector<double> startup, rss, privateMiB, first, later;
    for (int i = 0; i < launches; ++i) {
        QProcess app;
        app.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        app.start(QStringLiteral(JOLTMATE_BINARY));
        app.waitForStarted();
        QByteArray seen;
        if (!waitFor(app, seen, "Tray icon shown")) {
            std::printf("launch %d: no tray icon: %s\n", i, seen.constData());
            return 1;
        }
        startup.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Sitting in the tray, before any click.
        QThread::msleep(1000);
        rss.push_back(double(kib(app.processId(), "status", {QStringLiteral("VmRSS:")})) / 1024);
        privateMiB.push_back(
            double(kib(app.processId(), "smaps_rollup",
                       {QStringLiteral("Private_Clean:"), QStringLiteral("Private_Dirty:")})) /
            1024);
        // The icon sits at the tray's right end (trayer at the top right, 24 high).
        for (int open = 0; open <= laterOpens; ++open) {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("1268"), QStringLiteral("12"),
                 QStringLiteral("click"), QStringLiteral("1")});
            QElapsedTimer wait;
            wait.start();
            while (panelLatency(seen, open) < 0 && wait.elapsed() < 10000 &&
                   app.state() == QProcess::Running) {
                app.waitForReadyRead(5);
                seen += app.readAllStandardError() + app.readAllStandardOutput();
            }
            const double latency = panelLatency(seen, open);
            if (latency < 0) {
                std::printf("launch %d: open %d showed no panel\n", i, open);
                return 1;
            }
            (open == 0 ? first : later).push_back(latency);
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            QThread::msleep(500);
        }
        app.terminate();
        app.waitForFinished(10000);
    }
    std::printf("start-up (spawn -> tray icon shown): p50 %.1f ms, max %.1f ms (%d launches)\n",
                percentile(startup, 0.5), percentile(startup, 1.0), launches);
    std::printf("in the tray before any click: RSS p50 %.1f MiB (max %.1f), private p50 %.1f "
                "MiB\n",
                percentile(rss, 0.5), percentile(rss, 1.0), percentile(privateMiB, 0.5));
    std::printf("click -> panel's first frame: first open p50 %.1f ms (max %.1f), later opens "
                "p50 %.1f ms, p99 %.1f ms\n",
                percentile(first, 0.5), percentile(first, 1.0), percentile(later, 0.5),
                percentile(later, 0.99));
    printGoal("resident memory sitting in the tray before any click (RSS), p50",
              percentile(rss, 0.5) * 1.048576, "MB", 40);
    printGoal("process start -> tray icon shown, p50", percentile(startup, 0.5), "ms", 100);
    printGoal("click -> panel's first frame, first open, p50", percentile(first, 0.5), "ms", 150);
    printGoal("click -> panel's first frame, later opens, p50", percentile(later, 0.5), "ms", 30);
    tray.kill();
    tray.waitForFinished();
    return 0;
}
