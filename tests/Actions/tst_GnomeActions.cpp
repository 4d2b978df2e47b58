/*
 * Drives the panic, show-desktop and open-app actions against a running GNOME Shell on Wayland.
 * GnomeClients starts the other applications' windows and reports their state and focus, while the
 * actions reach the same windows through GnomeWorkspace or GnomeDesktop on top of the Shell
 * extension. The extension serves only the owner of Joltmate's bus name, so the name is registered
 * before the first test. The tests share one Shell session, so a test that gives up the name or
 * switches the extension off restores it on its way to the end.
 */
#include "Actions/OpenAppAction.h"
#include "Actions/PanicAction.h"
#include "Actions/ShowDesktopAction.h"
#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Linux/Windows/Gnome/GnomeDesktop.h"
#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"
#include "Platform/Linux/Windows/Gnome/GnomeWorkspace.h"
#include "Platform/Linux/Windows/Wayland/WaylandSession.h"
#include "Platform/OutputVolume.h"
#include "Platform/Platform.h"
#include "support/GnomeClients.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeOutputVolume.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A window of the test process itself, which panic has to leave alone. A Wayland surface is not
// mapped before it has content, so the window paints itself.
class OwnWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::gray);
    }
};

const QString ownName = QStringLiteral("com.joltmate.Joltmate");

// The connection Joltmate's own name lives on, as in the program.
QDBusConnection ownBus()
{
    return *QCoro::waitFor(DBusBuses::shared()->connect(DBusBuses::Bus::session)).bus;
}

// Ends the test program when the Shell gives no answer, so callers need not check for null.
std::shared_ptr<GnomeShellExtension> extension()
{
    QString error;
    std::shared_ptr<GnomeShellExtension> e = GnomeShellExtension::connect(&error);
    if (!e)
        qFatal("GNOME Shell does not answer: %s", qPrintable(error));
    return e;
}

// Sends an empty trigger event and keeps the event loop turning until the action is done.
ActionResult run(ActionHandler &action)
{
    return QCoro::waitFor(action.execute(TriggerEvent{}));
}

// The Shell's extension switch, as GNOME's Extensions app uses it.
bool setExtensionEnabled(bool enabled)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
        enabled ? "EnableExtension" : "DisableExtension");
    call << QString::fromLatin1(GnomeShellExtension::uuid);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // Both methods reply with a boolean for success. An empty reply yields an invalid variant,
    // which converts to false.
    return reply.type() != QDBusMessage::ErrorMessage && reply.arguments().value(0).toBool();
}

} // namespace

class GnomeActionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The entry starts the test's window program with appId as its argument. The name serves as
    // the Name key and as the file's base name, and so as its desktop-file id. Further keys in
    // extra need their own line feeds.
    QString desktopFile(const QString &name, const QString &appId, const QString &extra = {})
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // One arg() call takes all the values at once, so a percent sign inside one of them is not
        // mistaken for a place marker.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %3\n%4")
                       .arg(name, QStringLiteral(JOLTMATE_WAYLAND_WINDOW), appId, extra)
                       .toUtf8());
        return path;
    }

private Q_SLOTS:
    // Qt Test runs no test function when this one fails, so a wrong platform plugin or a name that
    // cannot be registered stops the program here.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // On Wayland, Qt sends this name as the app id of the program's windows.
        QGuiApplication::setDesktopFileName(QStringLiteral("com.joltmate.Joltmate"));
        // As the single instance does at start: the extension answers only this name's owner.
        QVERIFY(ownBus().registerService(ownName));
    }

    void factoryPicksTheExtension()
    {
        // The cast gives null for another implementation, so this checks which type the factory
        // chose.
        QVERIFY(std::dynamic_pointer_cast<GnomeWorkspace>(Platform::createWorkspace()));
        QVERIFY(std::dynamic_pointer_cast<GnomeDesktop>(Platform::createDesktop()));
        QCOMPARE(Platform::windowControlDescription(),
                 QStringLiteral("windows through Joltmate's GNOME Shell extension 1"));
        QVERIFY(WaylandSession::hasWindowControl());
    }

    // Minimises every other application's windows (Qt and GTK on Wayland, an Xwayland
    // xterm), leaves ours and the one the user had minimised; restores only what it
    // minimised, the last one active, the volume as read.
    void panicEngagesAndRestores()
    {
        GnomeClients gnome;
        OwnWindow own;
        own.resize(100, 100);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own, 20000));
        gnome.startXterm("JmXterm"); // GNOME matches it to the xterm package's desktop file
        // Two windows here and one from the second process below make three, yet the list of
        // hidden applications must name jm.alpha once.
        gnome.start("jm.alpha", 2);
        gnome.startGtk("jm.gtk");
        gnome.start("jm.alpha"); // a second process of the same application
        gnome.start("jm.kept");
        gnome.start("jm.beta");
        // Minimised before panic starts, so it must be missing from the hidden list and stay
        // minimised after the restore.
        QVERIFY(gnome.minimize("jm.kept"));
        QTRY_VERIFY(gnome.only("jm.kept").minimized);

        auto volume = std::make_shared<FakeOutputVolume>();
        // The volume is the sound server's affair, tested on its own; here it only has to hold.
        volume->level = 0.37f;
        PanicAction panic(std::make_shared<GnomeWorkspace>(extension()), volume);
        QVERIFY(run(panic).succeeded());
        // Each application appears once, in the order in which it was first started.
        QCOMPARE(panic.hiddenAppBundleIDs(),
                 (QStringList{"debian-xterm", "jm.alpha", "jm.gtk", "jm.beta"}));
        QCOMPARE(*volume->level, 0.0f);
        for (const auto &w : gnome.windows())
            QCOMPARE(w.minimized, w.pid != QCoreApplication::applicationPid());

        // Running the same action again undoes the first run, so the PanicAction object has to
        // live through both.
        QVERIFY(run(panic).succeeded());
        QVERIFY(!panic.isPanicActive());
        QCOMPARE(*volume->level, 0.37f);
        for (const auto &w : gnome.windows())
            QVERIFY2(w.minimized == (w.appId == "jm.kept"), qPrintable(w.appId));
        QCOMPARE(gnome.windows("jm.alpha").size(), 3);
        // jm.beta was started last and had the focus before panic. Focus arrives with a delay,
        // hence the polling.
        QTRY_COMPARE(gnome.focusedAppId(), QStringLiteral("jm.beta"));
    }

    void showDesktopOnAndOff()
    {
        GnomeClients gnome;
        gnome.start("jm.shown", 2);
        gnome.start("jm.front");
        gnome.start("jm.left");
        QVERIFY(gnome.minimize("jm.left"));
        // Minimising jm.left hands the focus to jm.front. Waiting for that settles which window
        // must be active again at the end.
        QTRY_COMPARE(gnome.focusedAppId(), QStringLiteral("jm.front"));
        LogCapture log;
        ShowDesktopAction action(std::make_shared<GnomeDesktop>(extension()));
        QVERIFY(run(action).succeeded());
        for (const auto &w : gnome.windows())
            QVERIFY2(w.minimized, qPrintable(w.appId));
        QVERIFY(run(action).succeeded());
        // The second run brings back what the first one minimised, which leaves out jm.left.
        for (const auto &w : gnome.windows())
            QVERIFY2(w.minimized == (w.appId == "jm.left"), qPrintable(w.appId));
        QTRY_COMPARE(gnome.focusedAppId(), QStringLiteral("jm.front"));
        QCOMPARE(log.messages("ShowDesktopAction"), QStringList());
    }

    void openAppActivatesARunningClient_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("minimized");
        // The file name Zeta differs from the app id jm.zeta, so StartupWMClass is the only link
        // between the two.
        QTest::newRow("StartupWMClass") << "Zeta"
                                        << "jm.zeta"
                                        << "StartupWMClass=jm.zeta\n"
                                        << false;
        QTest::newRow("StartupWMClass in other case") << "Theta"
                                                      << "jm.theta"
                                                      << "StartupWMClass=JM.Theta\n"
                                                      << false;
        // Without StartupWMClass the base name JM.Eta has to match jm.eta, regardless of case.
        // This row also needs the window brought back from its minimised state.
        QTest::newRow("desktop-file id, minimised") << "JM.Eta"
                                                    << "jm.eta"
                                                    << "" << true;
    }
    void openAppActivatesARunningClient()
    {
        QFETCH(QString, file);
        QFETCH(QString, appId);
        QFETCH(QString, extra);
        QFETCH(bool, minimized);
        GnomeClients gnome;
        gnome.start(appId);
        // Takes the focus away from the client under test, so that its later focus is the action's
        // doing.
        gnome.start("jm.other");
        if (minimized)
            QVERIFY(gnome.minimize(appId));
        QTRY_COMPARE(gnome.focusedAppId(), QStringLiteral("jm.other"));
        OpenAppAction action(std::make_shared<GnomeWorkspace>(extension()));
        action.setAppPath(desktopFile(file, appId, extra));
        const ActionResult result = run(action);
        QVERIFY2(result.succeeded(), qPrintable(result.error() ? result.error()->description : ""));
        QTRY_COMPARE(gnome.focusedAppId(), appId);
        QVERIFY(!gnome.only(appId).minimized);
        QTest::qWait(300); // a second instance would have mapped by now
        QCOMPARE(gnome.windows(appId).size(), 1);
    }

    void openAppLaunchesAMissingClient()
    {
        GnomeClients gnome;
        OpenAppAction action(std::make_shared<GnomeWorkspace>(extension()));
        action.setAppPath(desktopFile("Omega", "jm.omega", "StartupWMClass=jm.omega\n"));
        QVERIFY(run(action).succeeded());
        QVERIFY(gnome.waitForWindows("jm.omega", 1));
        // Launched detached by the action: ended here.
        ::kill(pid_t(gnome.only("jm.omega").pid), SIGTERM);
        // Waits until the window is gone, so that it does not turn up in a later test's window
        // list.
        QVERIFY(gnome.waitForWindows("jm.omega", 0));
    }

    // Only the process that owns Joltmate's name may list or move windows: another client
    // of the same session bus is refused, and so are we once the name is given up.
    void refusesOtherCallers()
    {
        GnomeClients gnome;
        gnome.start("jm.guarded");
        // A connection under a name of its own gets a separate unique name on the bus, so the
        // extension sees a stranger although the call comes from the same process.
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other-client");
        const QStringList methods{"ListWindows", "Minimize", "Unminimize", "Activate",
                                  "ShowDesktop"};
        for (const QString &method : methods) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                GnomeShellExtension::service, GnomeShellExtension::path,
                GnomeShellExtension::interface, method);
            // Each method gets arguments of its own kind, so that the refusal stems from the
            // caller and not from a mismatch: a boolean for ShowDesktop, none for ListWindows,
            // window ids for the rest.
            if (method == "ShowDesktop")
                call << true;
            else if (method != "ListWindows")
                call << QVariant::fromValue(QList<quint64>{gnome.only("jm.guarded").id});
            const QDBusMessage reply = other.call(call);
            QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        }
        QVERIFY(!gnome.only("jm.guarded").minimized);

        QString error;
        std::shared_ptr<GnomeShellExtension> ours = extension();
        // The same object is allowed, refused and allowed again, which shows that ownership is
        // judged on each call and not once at connection.
        QVERIFY(ours->listWindows(&error));
        QVERIFY(ownBus().unregisterService(ownName));
        QVERIFY(!ours->listWindows(&error));
        QVERIFY2(error.contains("AccessDenied") || error.contains("Only the owner"),
                 qPrintable(error));
        QVERIFY(ownBus().registerService(ownName));
        QVERIFY(ours->listWindows(&error));
        // Qt keeps a named connection in its own table until it is removed by that name.
        QDBusConnection::disconnectFromBus("other-client");
    }

    // The lock screen and the user turn extensions off and on while Joltmate runs: the
    // workspace says once what it cannot reach, still hides the X11 clients through
    // Xwayland meanwhile, and serves everything again when the extension is back.
    void extensionDisabledAndEnabled()
    {
        GnomeClients gnome;
        gnome.start("jm.switch");
        gnome.startXterm("JmXtermAlone");
        // Built while the extension is on and kept to the end, since this one object has to lose
        // its access and regain it.
        GnomeWorkspace workspace(extension());
        QCOMPARE(workspace.runningApplications("jm.switch").size(), 1);

        QVERIFY(setExtensionEnabled(false));
        // Capturing starts after the switch, so the count below covers only what is said while the
        // extension is off.
        LogCapture log;
        QTRY_VERIFY(!WaylandSession::hasWindowControl());
        QVERIFY(workspace.runningApplications("jm.switch").isEmpty());
        const RunningApplications x11 = workspace.runningApplications("JmXtermAlone");
        QCOMPARE(x11.size(), 1);
        QVERIFY(x11.first()->hide());
        QTRY_VERIFY(gnome.only("JmXtermAlone").minimized);
        QVERIFY(!gnome.only("jm.switch").minimized);
        const QStringList told = log.messages("Workspace");
        // Two listings ran without the extension, yet the failure is reported once.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains("cannot list GNOME Shell's windows") &&
                     told.first().contains("only X11 windows (Xwayland, DISPLAY=:"),
                 qPrintable(told.first()));
        QVERIFY(Platform::windowControlDescription().startsWith(
            "window control unavailable in this GNOME Shell session"));

        QVERIFY(setExtensionEnabled(true));
        // The change reaches this process with a delay, so the listing below has to wait for it.
        QTRY_VERIFY(WaylandSession::hasWindowControl());
        const RunningApplications back = workspace.runningApplications("jm.switch");
        QCOMPARE(back.size(), 1);
        QVERIFY(back.first()->hide());
        QTRY_VERIFY(gnome.only("jm.switch").minimized);
    }
};

// Creates an application object with GUI support, which OwnWindow and the platform checks need.
QTEST_MAIN(GnomeActionsTest)
#include "tst_GnomeActions.moc"
