// The real program on the rig's X server: its icon in an XEmbed tray (trayer) opens the
// panel at the icon, Escape and a click outside close it; without a tray the settings
// window opens; without a display it runs headless; with a StatusNotifierWatcher on the
// bus the icon registers there.
#include "support/StuckBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Upper bound of the polling waits. A wait that succeeds returns at once, so a larger value costs
// time only in a failing run.
constexpr int waitMs = 15000;

QString program()
{
    // Unset gives an empty path, which initTestCase rejects before any test tries to start it.
    return qEnvironmentVariable("JOLTMATE_APP");
}

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // systemd sets this variable to describe the output stream of the service it starts.
    // Inherited, it would describe the test's own stream and not the pipe from which waitForOutput
    // reads the program's messages.
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    return env;
}

// Runs a tool to its end; its standard output.
QByteArray run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // Waits at most 10 s. A tool that cannot start or prints nothing gives an empty result, which
    // callers take as "nothing found" and poll again. Error output is not returned, and the
    // trailing newline is kept, so callers that need a bare id trim or split.
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

// One X window as xwininfo reports it, in coordinates of the whole screen, so its points can go
// straight to click(). A window is viewable only when it and all its ancestors are mapped.
struct Window {
    QRect geometry;
    bool isViewable = false;
};

std::optional<Window> windowInfo(const QByteArray &id)
{
    const QString info = QString::fromUtf8(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromUtf8(id)}));
    // Takes the first number after the label, so "Width: 340" gives 340. The sign is accepted
    // because a window may lie partly off the screen. The label goes into the pattern unescaped,
    // and one that is not found gives 0.
    const auto number = [&info](const char *label) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(label));
        return pattern.match(info).captured(1).toInt();
    };
    // A window can vanish between the search that listed its id and this query. Without a map
    // state there is nothing to report, and windows() skips the id.
    if (!info.contains(QLatin1String("Map State")))
        return std::nullopt;
    return Window{QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                        number("Width"), number("Height")),
                  info.contains(QLatin1String("IsViewable"))};
}

// The program's windows of the given width (any when 0) and map state.
QList<Window> windows(int width, bool viewable)
{
    QList<Window> found;
    // The search prints one id per line, mapped windows and unmapped ones alike, so the split
    // leaves an empty last element that the loop has to skip. Each remaining id costs one more
    // xwininfo process.
    const QList<QByteArray> ids =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^joltmate$")})
            .split('\n');
    for (const QByteArray &id : ids) {
        if (id.isEmpty())
            continue;
        const std::optional<Window> window = windowInfo(id);
        if (window && (width == 0 || window->geometry.width() == width) &&
            window->isViewable == viewable)
            found.append(*window);
    }
    return found;
}

// Reads both output channels into seen until the text turns up, the process ends or the time is
// over. The whole of seen is searched each time because a message may arrive in pieces. What is
// read here is gone from the process, so a caller that checks further messages must look in seen.
bool waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text)
{
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains(text) && clock.elapsed() < waitMs) {
        if (process.state() != QProcess::Running)
            break;
        // Waits for standard output only. The short limit lets text that came on standard error be
        // picked up on the next round.
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput() + process.readAllStandardError();
    }
    return seen.contains(text);
}

// The default environment is built anew for each call. A failed start is not reported here:
// waitForOutput then sees a process that is not running and returns false. When a check fails and
// the test returns early, destroying the QProcess kills the program, so it does not run on into
// the next test.
std::unique_ptr<QProcess> launch(const QProcessEnvironment &env = environment())
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->start(program());
    process->waitForStarted();
    return process;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, so that tests can check for an orderly exit with code 0. Killing is the last
    // resort after waitMs.
    process.terminate();
    if (!process.waitForFinished(waitMs))
        process.kill();
}

void click(const QPoint &at)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("1")});
}

// The width is how these tests tell the panel from the program's other windows. It has to change
// together with the panel's real width, and no other window may share it.
constexpr int panelWidth = 340;

} // namespace

// Drives the program from outside: each test starts its own process, acts through xdotool or
// D-Bus, and judges by the program's output and the windows on the X server. The tests share no
// program instance, only the tray process, which cleanup() ends.
class TrayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QProcess> m_tray;

    // The tray's embedded icon, once it is there.
    static std::optional<QRect> trayIcon()
    {
        // An embedded icon is recognised by size alone: 5 to 48 pixels wide and at most 48 high,
        // which leaves out tiny helper windows as well as the panel. The limit counts rounds of
        // 100 ms, so the time taken by the tools comes on top of waitMs.
        for (int i = 0; i < waitMs / 100; ++i) {
            for (const Window &window : windows(0, true)) {
                if (window.geometry.width() <= 48 && window.geometry.height() <= 48 &&
                    window.geometry.width() > 4)
                    return window.geometry;
            }
            QTest::qWait(100);
        }
        return std::nullopt;
    }

    // With false this waits for a panel window that exists but is unmapped, not for the absence of
    // one. It relies on the program hiding its panel: if closing destroyed the window, the wait
    // would time out.
    static bool waitForPanel(bool viewable)
    {
        return QTest::qWaitFor([&] { return !windows(panelWidth, viewable).isEmpty(); }, waitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase keeps Qt Test from running the test functions, so a missing
        // tool is named once and does not show up as a timeout in each test.
        QVERIFY2(QFile::exists(program()), "JOLTMATE_APP names no program");
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the rig's X server (NEEDS x11)");
        for (const char *tool : {"trayer", "xdotool", "xwininfo", "xprop"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: install the Debian packages "
                                               "trayer, xdotool, x11-utils")
                                    .arg(QString::fromLatin1(tool))));
    }

    void cleanup()
    {
        // Runs after a failed test too. A tray left behind would break the later tests that need a
        // session without one.
        if (m_tray) {
            stop(*m_tray);
            m_tray.reset();
        }
    }

    void iconOpensThePanelAtIt()
    {
        m_tray = std::make_unique<QProcess>();
        m_tray->start(QStringLiteral("trayer"),
                      {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                       QStringLiteral("right"), QStringLiteral("--widthtype"),
                       QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("100"),
                       QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                       QStringLiteral("--height"), QStringLiteral("24")});
        QVERIFY(m_tray->waitForStarted());
        // The tray's window has to exist before the program starts, otherwise the program may find
        // no tray and open the settings window. The search prints nothing until it finds a match,
        // so the size of its output serves as the condition.
        QVERIFY(QTest::qWaitFor(
            [] {
                return run(QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--classname"),
                            QStringLiteral("^panel$")})
                    .size();
            },
            waitMs));
        const auto app = launch();
        QByteArray seen;
        QVERIFY2(waitForOutput(*app, seen, "Tray icon shown"), seen.constData());
        const std::optional<QRect> icon = trayIcon();
        QVERIFY2(icon, "the icon never appeared in the tray");
        // No panel window exists before the first click.
        QVERIFY(windows(panelWidth, true).isEmpty() && windows(panelWidth, false).isEmpty());

        click(icon->center());
        QRect panel;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // The geometry comes from the same poll that found the panel viewable, so
                         // the position checks below use a window that was really on the screen.
                         const QList<Window> shown = windows(panelWidth, true);
                         if (!shown.isEmpty())
                             panel = shown.first().geometry;
                         return !shown.isEmpty();
                     },
                     waitMs),
                 "a click on the icon opened no panel");
        // It stays open until asked to close.
        QTest::qWait(500);
        QVERIFY2(!windows(panelWidth, true).isEmpty(), "the panel closed by itself");
        // Under the icon of a top tray, inside the screen.
        QVERIFY2(panel.top() > icon->bottom() && panel.top() - icon->bottom() < 16,
                 qPrintable(QStringLiteral("panel at y %1, icon bottom %2")
                                .arg(panel.top())
                                .arg(icon->bottom())));
        // The panel has to overlap the icon horizontally, with one pixel of slack on the left.
        // QRect::right() is the last pixel inside, so on a screen 1280 wide the largest allowed
        // value is 1279.
        QVERIFY(panel.left() <= icon->right() && panel.right() >= icon->left() - 1);
        QVERIFY(panel.right() < 1280);

        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        // The panel must be seen hidden before the next click, or the wait for it to reopen could
        // be met by the panel that is still closing.
        QVERIFY2(waitForPanel(false), "Escape left the panel open");

        click(icon->center());
        QVERIFY(waitForPanel(true));
        // Clear of the panel: the tray is 100 pixels wide at the right edge, so the icon starts at
        // about x 1180, and a panel 340 wide that touches it reaches left to about 840.
        click(QPoint(200, 500));
        QVERIFY2(waitForPanel(false), "a click outside left the panel open");

        // A right click shows the native menu, not the panel.
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(icon->center().x()),
             QString::number(icon->center().y()), QStringLiteral("click"), QStringLiteral("3")});
        // The menu has no name to search for, so it is found by exclusion: a viewable window of
        // the program that is wider than an icon and not as wide as the panel.
        const auto menus = [] {
            QList<Window> found;
            for (const Window &window : windows(0, true)) {
                if (window.geometry.width() > 48 && window.geometry.width() != panelWidth)
                    found.append(window);
            }
            return found;
        };
        QVERIFY2(QTest::qWaitFor([&] { return !menus().isEmpty(); }, waitMs),
                 "a right click on the icon showed no menu");
        QVERIFY(windows(panelWidth, true).isEmpty());
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY2(QTest::qWaitFor([&] { return menus().isEmpty(); }, waitMs),
                 "Escape left the menu open");
        stop(*app);
    }

    void noTrayOpensTheSettingsWindow()
    {
        const auto app = launch();
        QByteArray seen;
        QVERIFY2(waitForOutput(*app, seen, "No system tray is available"), seen.constData());
        QVERIFY(QTest::qWaitFor(
            [] {
                return !run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), QStringLiteral("^Joltmate Settings$")})
                            .isEmpty();
            },
            waitMs));
        stop(*app);
        // Everything the program said until it ended, not just up to the first line.
        QCOMPARE(app->state(), QProcess::NotRunning);
        // QProcess keeps unread output after the process has ended, so this adds the rest. The
        // count then shows that the message was not repeated later or during shutdown.
        seen += app->readAllStandardOutput() + app->readAllStandardError();
        QCOMPARE(seen.count("No system tray is available"), 1);
    }

    // The windows' library missing (a broken install): the program keeps running without
    // windows, says why, and ends as usual.
    void withoutTheWindowsLibraryNoWindowOpensAndTheRestRuns()
    {
        QTemporaryDir install;
        // QFile::copy does not create directories. Only the executable goes into the new tree, so
        // a library looked up relative to it is not there.
        QVERIFY(QDir(install.path()).mkpath(QStringLiteral("bin")));
        const QString copy = install.filePath(QStringLiteral("bin/joltmate"));
        QVERIFY(QFile::copy(program(), copy));
        auto app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment());
        app->start(copy);
        QVERIFY(app->waitForStarted());
        QByteArray seen;
        QVERIFY2(waitForOutput(*app, seen, "Cannot load the windows' library"), seen.constData());
        QVERIFY2(seen.contains("no window can open"), seen.constData());
        // Gives the program time to exit after the message, so that the check for a running
        // process means something.
        QTest::qWait(300);
        QCOMPARE(app->state(), QProcess::Running);
        // Not stop(), which would kill a program that ignores SIGTERM. Here the end within waitMs
        // is itself part of the test.
        app->terminate();
        QVERIFY(app->waitForFinished(waitMs));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app->exitCode(), 0);
    }

    // Without a tray, closing the settings window leaves Joltmate running, and launching it
    // again opens the window again. Closed by the window manager's close key (openbox).
    void closedSettingsWindowOpensAgainOnTheNextLaunch()
    {
        // The id of the visible settings window, or empty when none is shown. It is trimmed
        // because it is passed on to xdotool as an argument.
        const auto settingsWindow = [] {
            return run(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), QStringLiteral("^Joltmate Settings$")})
                .trimmed();
        };
        const auto app = launch();
        QByteArray seen;
        QVERIFY2(waitForOutput(*app, seen, "No system tray is available"), seen.constData());
        QByteArray window;
        QVERIFY(QTest::qWaitFor([&] { return !(window = settingsWindow()).isEmpty(); }, waitMs));
        // The key goes to whichever window has the focus, so --sync waits until the settings
        // window is active before alt+F4 is sent.
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromUtf8(window),
             QStringLiteral("key"), QStringLiteral("alt+F4")});
        QVERIFY2(QTest::qWaitFor([&] { return settingsWindow().isEmpty(); }, waitMs),
                 "the settings window did not close");
        QTest::qWait(500);
        QCOMPARE(app->state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(program());
        // The second process has to end by itself with code 0. The window that opens afterwards
        // belongs to the first one, which must still be running.
        QVERIFY(second.waitForFinished(waitMs));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardOutput().contains("already running"),
                 "the second launch did not reach the first");
        QVERIFY2(QTest::qWaitFor([&] { return !settingsWindow().isEmpty(); }, waitMs),
                 "the settings window did not open again");
        QCOMPARE(app->state(), QProcess::Running);
        stop(*app);
    }

    // A session bus that takes connections and never answers holds up neither the tray's
    // decision nor the settings window: the claim's deadline is the only wait.
    void unresponsiveSessionBusHoldsUpNoWindow_data()
    {
        QTest::addColumn<StuckBus::Kind>("kind");
        QTest::newRow("socket that never answers") << StuckBus::Kind::silentSocket;
        QTest::newRow("stopped dbus-daemon") << StuckBus::Kind::stoppedDaemon;
    }
    void unresponsiveSessionBusHoldsUpNoWindow()
    {
        QFETCH(StuckBus::Kind, kind);
        // Declared before the program's process and therefore destroyed after it, so the bus stays
        // in place for as long as the program runs.
        StuckBus stuck(kind, qEnvironmentVariable("TMPDIR") + QStringLiteral("/stuck-bus"));
        QProcessEnvironment env = environment();
        // Changes the address for the child only. The test's own connection and the other tests
        // keep the rig's bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), stuck.address());
        const auto app = launch(env);
        QByteArray seen;
        QVERIFY2(waitForOutput(*app, seen, "No system tray is available"), seen.constData());
        // Not waited for separately: the message about the bus has to be there by the time the one
        // about the tray has been read.
        QVERIFY2(seen.contains("The session bus does not answer"), seen.constData());
        QVERIFY(QTest::qWaitFor(
            [] {
                return !run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), QStringLiteral("^Joltmate Settings$")})
                            .isEmpty();
            },
            waitMs));
        stop(*app);
        // A program that did not handle SIGTERM would be reported as CrashExit.
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
    }

    // Shown at start only when the session does not allow window control: on the rig
    // without a window manager (x11-nowm), not with openbox.
    void welcomeWindow()
    {
        // An EWMH window manager sets this property on the root window, and xprop then prints a
        // "window id". Without the property it prints a message that lacks those words.
        const bool trusted =
            run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains("window id");
        const auto app = launch();
        QByteArray seen;
        QVERIFY2(waitForOutput(*app, seen, "Joltmate " JOLTMATE_VERSION), seen.constData());
        const auto welcome = [] {
            return run(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), QStringLiteral("^Welcome to Joltmate$")})
                .trimmed();
        };
        if (trusted) {
            // Absence cannot be polled for, so the window gets a fixed time in which it could
            // appear.
            QTest::qWait(1500);
            QVERIFY2(welcome().isEmpty(), "a welcome window with an EWMH window manager");
            stop(*app);
            return;
        }
        QByteArray ids;
        std::optional<Window> window;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         ids = welcome();
                         // More than one id leaves a newline inside the trimmed text. That counts
                         // as no window, so duplicates run into the timeout and the message lists
                         // their ids.
                         window =
                             ids.isEmpty() || ids.contains('\n') ? std::nullopt : windowInfo(ids);
                         return window && window->isViewable;
                     },
                     waitMs),
                 "no welcome window, or more than one, without a window manager: " + ids);
        QCOMPARE(window->geometry.size(), QSize(500, 500));
        // Centred on the rig's 1280 × 800 screen.
        QVERIFY(qAbs(window->geometry.center().x() - 640) <= 2);
        QVERIFY(qAbs(window->geometry.center().y() - 400) <= 2);
        stop(*app);
    }

    void noDisplayRunsHeadless()
    {
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("DISPLAY"));
        // A platform named here would be used even without DISPLAY, and the program might then not
        // take the headless path.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        const auto app = launch(env);
        QByteArray seen;
        QVERIFY2(waitForOutput(*app, seen, "no display: desktop actions are unavailable"),
                 seen.constData());
        QVERIFY(!seen.contains("Tray icon shown"));
        stop(*app);
        QCOMPARE(app->exitCode(), 0);
    }

    // The item's service and object path, once the program registers with the watcher.
    static std::optional<std::pair<QString, QString>> registeredItem(QProcess &watcher,
                                                                     QByteArray &watcherSeen)
    {
        // The whole line: it may arrive in pieces.
        const QRegularExpression pattern(QStringLiteral("registered (\\S+) from (\\S+)\n"));
        QRegularExpressionMatch match;
        if (!QTest::qWaitFor(
                [&] {
                    // A short wait, so that qWaitFor can go on processing the test's own events
                    // between reads. The text is collected over all rounds because the pattern
                    // needs a complete line.
                    watcher.waitForReadyRead(20);
                    watcherSeen += watcher.readAllStandardOutput();
                    match = pattern.match(QString::fromUtf8(watcherSeen));
                    return match.hasMatch();
                },
                waitMs))
            return std::nullopt;
        QString service = match.captured(1);
        QString path = QStringLiteral("/StatusNotifierItem");
        // The watcher may print the service and the object path as one word:
        // ":1.5/StatusNotifierItem" has its slash at 4 and splits into ":1.5" and
        // "/StatusNotifierItem". A bare service name is kept whole and gets the default path.
        if (const qsizetype slash = service.indexOf(QLatin1Char('/')); slash > 0) {
            path = service.mid(slash);
            service = service.left(slash);
        }
        return std::pair{service, path};
    }

    static void startWatcher(QProcess &watcher)
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the rig's bus (NEEDS dbus)");
        // With -u Python does not buffer its output. Otherwise the lines the tests wait for could
        // stay in its buffer, since a pipe is not flushed line by line.
        watcher.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-u"), QFINDTESTDATA("sni-watcher.py")});
        QVERIFY(watcher.waitForStarted());
        QByteArray watcherSeen;
        // Output up to this line is read into a local buffer and dropped. No registration is lost
        // with it, because the tests launch the program only after this returns.
        QVERIFY2(waitForOutput(watcher, watcherSeen, "watcher ready"),
                 (watcherSeen + watcher.readAllStandardError()).constData());
    }

    void iconRegistersWithAStatusNotifierWatcher()
    {
        QProcess watcher;
        startWatcher(watcher);
        // A failed QVERIFY in startWatcher returns from that function only, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        const auto app = launch();
        QByteArray watcherSeen;
        const auto item = registeredItem(watcher, watcherSeen);
        QVERIFY2(item, watcherSeen.constData());
        // The item answers on the bus: activating it opens the panel, as a click would.
        const auto &[service, path] = *item;
        // Plain messages: an introspected interface object keeps a cache LSan reports.
        const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << itemInterface << QStringLiteral("Title");
        const QDBusReply<QDBusVariant> title = QDBusConnection::sessionBus().call(get);
        QVERIFY2(title.isValid(), qPrintable(title.error().message()));
        QCOMPARE(title.value().variant().toString(), QStringLiteral("Joltmate"));
        QDBusMessage activate = QDBusMessage::createMethodCall(service, path, itemInterface,
                                                               QStringLiteral("Activate"));
        activate << 600 << 12;
        // The reply is not waited for. Whether the call worked shows in the panel opening.
        QDBusConnection::sessionBus().call(activate, QDBus::NoBlock);
        QVERIFY2(waitForPanel(true), "activating the item opened no panel");
        stop(*app);
        watcher.kill();
        watcher.waitForFinished();
    }

    // The item's menu as a StatusNotifier host reads it (com.canonical.dbusmenu): pausing
    // from it turns detection off, shows "Resume" and the paused tooltip; Quit ends the
    // program.
    void menuPausesAndQuitsOverStatusNotifier()
    {
        QProcess watcher;
        startWatcher(watcher);
        if (QTest::currentTestFailed())
            return;
        const auto app = launch();
        QByteArray watcherSeen;
        const auto item = registeredItem(watcher, watcherSeen);
        QVERIFY2(item, watcherSeen.constData());
        // Starts the helper script anew for each call, so each result is a fresh reading of the
        // menu. The first line is the tooltip and the rest are the visible entries in order. With
        // "click" and a text as extra arguments it triggers that entry. Anything on its error
        // output becomes a warning in the test log.
        const auto menu = [&](const QStringList &more = {}) {
            QProcess helper;
            helper.start(QStringLiteral("/usr/bin/python3"),
                         QStringList{QFINDTESTDATA("sni-menu.py"), item->first, item->second} +
                             more);
            helper.waitForFinished(waitMs);
            const QByteArray error = helper.readAllStandardError();
            if (!error.isEmpty())
                qWarning("sni-menu.py: %s", error.constData());
            return QString::fromUtf8(helper.readAllStandardOutput())
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        QStringList shown = menu();
        // Four lines are the tooltip and three entries. A failed helper run gives fewer, and the
        // message then shows what did come.
        QVERIFY2(shown.size() == 4, qPrintable(shown.join(QLatin1Char('|'))));
        // Restore Windows only in panic mode.
        QCOMPARE(shown.mid(1),
                 (QStringList{QStringLiteral("Pause Detection for 1 Hour"),
                              QStringLiteral("Settings\u2026"), QStringLiteral("Quit")}));
        QVERIFY(shown.first() != QStringLiteral("Joltmate: detection paused"));

        menu({QStringLiteral("click"), QStringLiteral("Pause Detection for 1 Hour")});
        QByteArray seen;
        QVERIFY2(waitForOutput(*app, seen, "Detection paused for 3600 s"), seen.constData());
        // The click returns before the menu need have changed, so the menu is read until it has.
        // value(1) gives an empty string for a list that is too short, so one failed reading only
        // costs another round.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = menu();
                         return shown.value(1) == QStringLiteral("Resume Detection");
                     },
                     waitMs),
                 qPrintable(shown.join(QLatin1Char('|'))));
        // The tooltip says when the hour ends.
        QVERIFY2(shown.first().startsWith(QStringLiteral("Joltmate: detection paused until ")),
                 qPrintable(shown.first()));

        menu({QStringLiteral("click"), QStringLiteral("Resume Detection")});
        QVERIFY(QTest::qWaitFor(
            [&] { return menu().value(1) == QStringLiteral("Pause Detection for 1 Hour"); },
            waitMs));

        menu({QStringLiteral("click"), QStringLiteral("Quit")});
        // No stop() here: the menu entry alone has to end the program, with a normal exit and code
        // 0.
        QVERIFY2(app->waitForFinished(waitMs), "Quit in the menu left the program running");
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app->exitCode(), 0);
        watcher.kill();
        watcher.waitForFinished();
    }
};

// The test opens no windows itself, so it needs only a QCoreApplication, whose event loop serves
// QProcess, D-Bus and qWaitFor.
QTEST_GUILESS_MAIN(TrayTest)
#include "tst_Tray.moc"
