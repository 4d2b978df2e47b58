// The settings window on the rig's X server: time from open() to its first frame (first
// and second opening), tab switches to their next frame, and the process's memory (RSS
// and private) before opening, on each tab and after closing, the file pages closing gives
// back, and each tab's first showing. Run with 50 short log entries, then again in a process
// of its own with a full log (200 entries of 16 KiB output, the most a script leaves).
#include "App/AppViewModel.h"
#include "Goal.h"
#include "Logging/LogStore.h"
#include "Views/SettingsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Memory {
    double rssMb = 0, privateMb = 0, anonymousMb = 0;
};

Memory memory()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    Memory m;
    if (!file.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        const double mb = parts[1].toDouble() / 1024.0;
        if (parts[0] == "Rss:")
            m.rssMb = mb;
        else if (parts[0] == "Private_Clean:" || parts[0] == "Private_Dirty:")
            m.privateMb += mb;
        else if (parts[0] == "Anonymous:")
            m.anonymousMb = mb;
    }
    return m;
}

// With JOLTMATE_SMAPS_DIR set, a copy of /proc/self/smaps under that name, to see which
// mappings hold what.
void dumpSmaps(const char *name)
{
    const QString dir = qEnvironmentVariable("JOLTMATE_SMAPS_DIR");
    if (dir.isEmpty())
        return;
    QFile in(QStringLiteral("/proc/self/smaps"));
    QFile out(dir + QLatin1Char('/') + QLatin1String(name));
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        out.write(in.readAll());
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the loop until the window has shown a new frame; the time that took, in ms.
double untilNextFrame(QQuickWindow *window, const QElapsedTimer &since)
{
    bool swapped = false;
    const auto connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    while (!swapped && since.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(connection);
    return swapped ? double(since.nsecsElapsed()) / 1e6 : -1;
}

double openToFirstFrame(SettingsWindow &settings)
{
    QElapsedTimer timer;
    timer.start();
    if (!settings.open())
        return -1;
    return untilNextFrame(settings.window(), timer);
}

// Closes the window and runs the loop until it, its engine and what they leave behind are
// released, as the program's own loop would: the window gives the memory back itself.
void closeAndRelease(SettingsWindow &settings)
{
    settings.close();
    settle(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(200);
}

void printMemory(const char *label, const Memory &m)
{
    std::printf("%-34s RSS %7.1f MB  private %7.1f MB  heap (anonymous) %7.1f MB\n", label, m.rssMb,
                m.privateMb, m.anonymousMb);
}

QString fullOutput(int n)
{
    QString output = QString::number(n) + QLatin1Char(' ');
    for (int line = 0; output.size() < 16 * 1024 - 80; ++line)
        output += QStringLiteral("%1: rsync: sent 1234 bytes  received 56 bytes  total size 7890\n")
                      .arg(line);
    output.resize(16 * 1024, QLatin1Char('.'));
    return output;
}

// The goal's figure name with the log it was measured with.
QByteArray named(const char *figure, const char *label)
{
    return QByteArray(figure) + ", " + label;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool fullLog = app.arguments().contains(QStringLiteral("--full-log"));
    AppViewModel viewModel;
    LogStore &log = LogStore::shared();
    log.clear();
    for (int i = 0; i < (fullLog ? LogStore::maxEntries : 50); ++i)
        log.append(LogEntry::make(QStringLiteral("Shell Script"), QStringLiteral("/home/u/s.sh"),
                                  fullLog ? fullOutput(i) : QStringLiteral("line one\nline two"),
                                  i % 5 == 0));
    const char *label = fullLog ? "200 x 16 KiB log" : "50 short log entries";
    std::printf("-- %s\n", label);
    SettingsWindow settings(&viewModel, &log);
    settle(300);
    malloc_trim(0);
    const Memory before = memory();
    printMemory("before opening", before);
    dumpSmaps("before");

    const double first = openToFirstFrame(settings);
    std::printf("open() to first frame, first opening  %7.1f ms\n", first);

    const char *tabs[] = {"window open, General", "window open, Triggers", "window open, Actions",
                          "window open, Logs"};
    double peakRss = 0;
    Memory open;
    double logsFirstShow = -1;
    for (int tab = 0; tab < 4; ++tab) {
        QElapsedTimer shown;
        shown.start();
        settings.window()->setProperty("selectedTab", tab);
        const double firstShow = tab == 0 ? 0 : untilNextFrame(settings.window(), shown);
        if (tab > 0)
            std::printf("%s: first show to next frame %6.1f ms\n", tabs[tab], firstShow);
        if (tab == 3)
            logsFirstShow = firstShow;
        settle(400);
        open = memory();
        peakRss = std::max(peakRss, open.rssMb);
        printMemory(tabs[tab], open);
        if (tab == 3)
            dumpSmaps("open");
    }
    // A switch that never drew is a miss, not a time.
    Samples switches;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer timer;
        timer.start();
        settings.window()->setProperty("selectedTab", (i + 1) % 4);
        switches.add(untilNextFrame(settings.window(), timer));
        settle(20);
    }
    std::printf("tab switch to next frame              p50 %6.1f ms  p99 %6.1f ms  (%d of 40 "
                "drew)\n",
                switches.percentile(0.5), switches.percentile(0.99), switches.taken());
    std::printf("peak RSS with the window open         %7.1f MB\n", peakRss);

    closeAndRelease(settings);
    const Memory closed = memory();
    const double second = openToFirstFrame(settings);
    std::printf("open() to first frame, second opening %7.1f ms\n", second);
    closeAndRelease(settings);

    const Memory after = memory();
    printMemory("after closing", after);
    dumpSmaps("after");
    // The heap part is what the first opening leaves for good (QML types registered by the
    // plugins, font engines, the type loader thread's malloc arena); the rest are library
    // and font pages still mapped.
    const auto filePages = [](const Memory &m) { return m.rssMb - m.anonymousMb; };
    std::printf("after closing minus before: RSS %+.1f MB, heap %+.1f MB, file pages %+.1f MB\n",
                after.rssMb - before.rssMb, after.anonymousMb - before.anonymousMb,
                filePages(after) - filePages(before));

    bool ok = true;
    ok &= printGoal(named("open() to first frame, first opening", label).constData(), first, "ms",
                    300);
    ok &= printGoal(named("open() to first frame, second opening", label).constData(), second, "ms",
                    100);
    ok &= printGoal(named("Logs tab first show to next frame", label).constData(), logsFirstShow,
                    "ms", 50);
    ok &= printGoal(named("tab switch to next frame, p99", label).constData(), switches, 0.99, "ms",
                    50);
    ok &= printGoal(named("peak RSS with the window open", label).constData(), peakRss, "MB", 140);
    ok &= printGoal(named("RSS after closing minus before opening", label).constData(),
                    after.rssMb - before.rssMb, "MB", 15);
    // Closing unmaps the Qt Quick and font pages the window read in (the page cache keeps
    // them, so the next opening maps them again quickly).
    ok &= printGoalAtLeast(
        named("file pages given back on closing (open minus closed)", label).constData(),
        filePages(open) - filePages(closed), "MB", 2);
    std::printf("%s\n", ok ? "all goals met" : "some goals missed (see above)");
    // Missed goals are figures to report; only a measurement that could not be taken fails.
    bool measured = first >= 0 && second >= 0 && switches.taken() > 0 && logsFirstShow >= 0;
    if (!fullLog) {
        // The full log in a fresh process: nothing of the first run's caches helps it.
        std::fflush(stdout);
        QProcess full;
        full.setProcessChannelMode(QProcess::ForwardedChannels);
        full.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--full-log")});
        measured = full.waitForFinished(120000) && full.exitStatus() == QProcess::NormalExit &&
                   full.exitCode() == 0 && measured;
    }
    return measured ? 0 : 1;
}
