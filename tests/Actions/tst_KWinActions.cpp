/*
 * Drives the panic, show-desktop and open-app actions against a live KWin in a Wayland session and
 * reads the outcome back from the compositor. The action tests set the scene with KWinClients, run
 * an action to its end through run(), then look at windows, focus or KWin's own D-Bus answers.
 * KWin applies many changes a little after the call that asked for them, so such states are polled
 * with the QTRY macros. A further test drives the script channel to KWin directly, to show that
 * one loaded script carries every run. The session bus must reach a running KWin, or workspace()
 * ends the whole program.
 */
#include "Actions/OpenAppAction.h"
#include "Actions/PanicAction.h"
#include "Actions/ShowDesktopAction.h"
#include "Platform/Linux/Windows/KWin/KWinDesktop.h"
#include "Platform/Linux/Windows/KWin/KWinScripts.h"
#include "Platform/Linux/Windows/KWin/KWinWorkspace.h"
#include "Platform/OutputVolume.h"
#include "Platform/Platform.h"
#include "support/KWinClients.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeOutputVolume.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The program's own window in the panic test. It paints itself because Wayland shows a surface
// only once it has contents.
class OwnWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::gray);
    }
};

// Each call opens its own script connection to KWin. QVERIFY cannot be used here, as it expands to
// a plain return and this function returns a value; hence qFatal, which ends the whole program.
std::shared_ptr<KWinWorkspace> workspace()
{
    QString error;
    std::shared_ptr<KWinScripts> scripts = KWinScripts::connect(&error);
    if (!scripts)
        qFatal("KWin does not answer: %s", qPrintable(error));
    return std::make_shared<KWinWorkspace>(std::move(scripts));
}

// execute() hands back a coroutine task; waitFor keeps the event loop turning until it is done, so
// a test can check the result on its next line.
ActionResult run(ActionHandler &action)
{
    return QCoro::waitFor(action.execute(TriggerEvent{}));
}

// KWin's own answer, not ours.
bool kwinShowsDesktop()
{
    QDBusMessage get = QDBusMessage::createMethodCall("org.kde.KWin", "/KWin",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.kde.KWin") << QStringLiteral("showingDesktop");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    // Properties.Get wraps its value in a D-Bus variant, which has to be unwrapped before the bool
    // can be read. A reply without such a variant reads as false.
    return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

// Whether KWin holds a script of that name, as KWin itself says.
bool kwinHasScript(const QString &name)
{
    QDBusMessage loaded = QDBusMessage::createMethodCall(
        "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "isScriptLoaded");
    loaded << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(loaded);
    return reply.arguments().value(0).toBool();
}

} // namespace

class KWinActionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes an entry whose Exec line starts the test's window program with appId as its argument.
    // desktopFile("Omega", "jm.omega", "StartupWMClass=jm.omega\n") gives Omega.desktop, whose
    // window reports jm.omega. The name matters too: without a StartupWMClass line in extra, the
    // file's name is what has to lead to the client.
    QString desktopFile(const QString &name, const QString &appId, const QString &extra = {})
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %3\n%4")
                       .arg(name, QStringLiteral(JOLTMATE_WAYLAND_WINDOW), appId, extra)
                       .toUtf8());
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // KWin reports this name as the application id of our own windows; the panic test tells
        // them from the others by it.
        QGuiApplication::setDesktopFileName(QStringLiteral("com.joltmate.Joltmate"));
    }

    void factoryPicksKWinOnWayland()
    {
        // The factory's result is cast to the KWin class, and the cast gives null for any other
        // implementation, so this checks the choice and not just that something was made.
        QVERIFY(std::dynamic_pointer_cast<KWinWorkspace>(Platform::createWorkspace()));
        QVERIFY(std::dynamic_pointer_cast<KWinDesktop>(Platform::createDesktop()));
        QCOMPARE(Platform::windowControlDescription(),
                 QStringLiteral("windows through KWin's scripting"));
    }

    // Minimises every other application's windows, leaves ours and the one the user had
    // minimised; restores only what it minimised, the last one active, the volume as read.
    void panicEngagesAndRestores()
    {
        KWinClients kwin;
        OwnWindow own;
        own.resize(100, 100);
        own.show();
        // Without this wait our window might be missing from KWin's list, and the loop below would
        // pass without having looked at it.
        QVERIFY(QTest::qWaitForWindowExposed(&own, 20000));
        kwin.start("jm.alpha", 2);
        kwin.start("jm.beta");
        kwin.start("jm.alpha"); // a second process of the same application
        kwin.start("jm.kept");
        // Minimised before the panic starts, so the action has to tell the user's own minimised
        // window from those it minimises itself.
        QVERIFY(kwin.minimize("jm.kept"));
        QTRY_VERIFY(kwin.only("jm.kept").minimized);

        auto volume = std::make_shared<FakeOutputVolume>();
        // The volume is the sound server's affair, tested on its own; here it only has to hold.
        volume->level = 0.37f;
        PanicAction panic(workspace(), volume);
        QVERIFY(run(panic).succeeded());
        // Four windows were open, three of jm.alpha from two processes and one of jm.beta, yet
        // each application is named once. jm.kept is missing because it was minimised already.
        QCOMPARE(panic.hiddenAppBundleIDs(), (QStringList{"jm.alpha", "jm.beta"}));
        QCOMPARE(*volume->level, 0.0f);
        for (const auto &w : kwin.windows()) {
            if (w.appId == "com.joltmate.Joltmate")
                QVERIFY(!w.minimized);
            else
                QVERIFY2(w.minimized, qPrintable(w.appId));
        }

        // The second run on the same object undoes the first. It has to be the same object,
        // because that is where the hidden applications and the earlier volume are remembered.
        QVERIFY(run(panic).succeeded());
        QVERIFY(!panic.isPanicActive());
        QCOMPARE(*volume->level, 0.37f);
        for (const auto &w : kwin.windows())
            QCOMPARE(w.minimized, w.appId == "jm.kept");
        // The loop above looks only at windows that still exist; the count shows that none of the
        // three was lost.
        QCOMPARE(kwin.windows("jm.alpha").size(), 3);
        QTRY_COMPARE(kwin.activeAppId(), QStringLiteral("jm.beta"));
    }

    // Our script stays in KWin: it calls again after each keep-alive and after a body that
    // failed, so no run after the first loads another.
    void oneScriptServesEveryRun()
    {
        QString error;
        // The 100 ms keep-alive makes the 500 ms wait below span several of them; the later runs
        // then show that the script is still there.
        std::shared_ptr<KWinScripts> scripts =
            KWinScripts::connect(&error, std::chrono::milliseconds(100));
        QVERIFY2(scripts, qPrintable(error));
        const QString count = QStringLiteral("answer([workspace.clientList().length]);");
        QVERIFY2(scripts->run(count, {}, &error), qPrintable(error));
        QTest::qWait(500); // a few keep-alives
        // An exception in the body fails this run alone: its text comes back in error and the next
        // run still gets through.
        QVERIFY(!scripts->run("throw new Error('boom');", {}, &error));
        QCOMPARE(error, QStringLiteral("the KWin script failed: Error: boom"));
        // A body that ends without calling answer() is reported as a failure too, so the caller is
        // not left waiting.
        QVERIFY(!scripts->run("var x = 1;", {}, &error));
        QCOMPARE(error, QStringLiteral("the KWin script failed: it gave no answer"));
        // The text holds a quote, a bracket and a semicolon, which would end the string if it were
        // pasted into the script's source. It has to come back unchanged, as data.
        const std::optional<QJsonDocument> echoed =
            scripts->run("answer([request.text]);", QJsonObject{{"text", "\"); a(\""}}, &error);
        QVERIFY2(echoed, qPrintable(error));
        QCOMPARE(echoed->array().at(0).toString(), QStringLiteral("\"); a(\""));
        QCOMPARE(scripts->scriptsLoaded(), 1);
        // The count, the exception, the missing answer and the echo make four round trips; the two
        // failed runs are counted as well.
        QCOMPARE(scripts->roundTrips(), 4);
        // Gone from KWin with the object, before the program could end.
        const QString name = scripts->scriptName();
        QVERIFY(!name.isEmpty());
        QCOMPARE(kwinHasScript(name), true);
        // KWin is asked right after this, with no retry, so the script must be unloaded by the
        // time reset() returns.
        scripts.reset();
        QCOMPARE(kwinHasScript(name), false);
    }

    void showDesktopOnAndOff()
    {
        KWinClients kwin;
        kwin.start("jm.shown");
        // The action toggles, so the test needs a known start: the first run must switch the mode
        // on and the second off.
        QVERIFY(!kwinShowsDesktop());
        LogCapture log;
        ShowDesktopAction action(std::make_shared<KWinDesktop>());
        QVERIFY(run(action).succeeded());
        QTRY_VERIFY(kwinShowsDesktop());
        QVERIFY(run(action).succeeded());
        QTRY_VERIFY(!kwinShowsDesktop());
        QCOMPARE(log.messages("ShowDesktopAction"), QStringList());
    }

    void openAppActivatesARunningClient_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("minimized");
        // The file name Zeta is not the client's id, so only the StartupWMClass line can lead to
        // the running window.
        QTest::newRow("StartupWMClass") << "Zeta"
                                        << "jm.zeta"
                                        << "StartupWMClass=jm.zeta\n"
                                        << false;
        // KWin lower-cases X11 classes; desktop files keep the client's capitals.
        QTest::newRow("StartupWMClass in other case") << "Theta"
                                                      << "jm.theta"
                                                      << "StartupWMClass=JM.Theta\n"
                                                      << false;
        // With no StartupWMClass the id comes from the file name: JM.Eta.desktop has to find
        // jm.eta despite the capitals, and bring it back from minimised.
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
        KWinClients kwin;
        kwin.start(appId);
        kwin.start("jm.other");
        if (minimized)
            QVERIFY(kwin.minimize(appId));
        // The other client must hold the focus first; otherwise appId could be active already and
        // the check after the run would prove nothing.
        QTRY_COMPARE(kwin.activeAppId(), QStringLiteral("jm.other"));
        OpenAppAction action(workspace());
        action.setAppPath(desktopFile(file, appId, extra));
        const ActionResult result = run(action);
        QVERIFY2(result.succeeded(), qPrintable(result.error() ? result.error()->description : ""));
        QTRY_COMPARE(kwin.activeAppId(), appId);
        QVERIFY(!kwin.only(appId).minimized);
        QTest::qWait(300); // a second instance would have mapped by now
        // The Exec line would open another window with the same id, so a needless launch would
        // show here as 2.
        QCOMPARE(kwin.windows(appId).size(), 1);
    }

    void openAppLaunchesAMissingClient()
    {
        KWinClients kwin;
        OpenAppAction action(workspace());
        // No client with this id was started here, so the action has to fall back on the Exec
        // line.
        action.setAppPath(desktopFile("Omega", "jm.omega", "StartupWMClass=jm.omega\n"));
        QVERIFY(run(action).succeeded());
        QVERIFY(kwin.waitForWindows("jm.omega", 1));
        // Launched detached by the action: ended here.
        ::kill(pid_t(kwin.only("jm.omega").pid), SIGTERM);
        // Waits until the window is gone, so that it does not linger into whatever runs next.
        QVERIFY(kwin.waitForWindows("jm.omega", 0));
    }
};

QTEST_MAIN(KWinActionsTest)
#include "tst_KWinActions.moc"
