// Failed action runs as the user sees them: an error entry in the activity log and a
// notification on the desktop, here a stand-in notification daemon on the rig's bus.
#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Platform/Desktop.h"
#include "Platform/Linux/Desktop/FreedesktopNotifier.h"
#include "Platform/Paths.h"
#include "Triggers/MotionSensorTrigger.h"
#include "support/StdoutCapture.h"
#include "support/fakes/FakeAccelerometer.h"
#include "support/fakes/FakeDeviceRegistry.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// A desktop whose window manager offers no show-desktop request.
class RefusingDesktop : public Desktop {
public:
    // An empty optional means success; a string is the reason, which the tests then expect word
    // for word in the log, the notification and lastFailure.
    std::optional<QString> toggleShowingDesktop() override
    {
        if (!refuses)
            return std::nullopt;
        return QStringLiteral("the window manager does not support _NET_SHOWING_DESKTOP");
    }
    // Read at each run, so a test that keeps the shared pointer can switch between failure and
    // success under a living view model.
    bool refuses = true;
};

// Takes the system services and swaps sensor, USB registry, workspace, volume and desktop for test
// doubles. The notifier is the real one, so notifications do cross the session bus. The default
// argument is evaluated per call, giving each view model its own refusing desktop.
PlatformServices services(std::shared_ptr<Desktop> desktop = std::make_shared<RefusingDesktop>())
{
    PlatformServices s = PlatformServices::system();
    s.accelerometer = std::make_shared<FakeAccelerometer>();
    s.deviceRegistry = std::make_shared<FakeDeviceRegistry>();
    s.workspace = std::make_shared<FakeWorkspace>();
    s.outputVolume = std::make_shared<FakeOutputVolume>();
    s.desktop = std::move(desktop);
    s.notifier = std::make_shared<FreedesktopNotifier>();
    return s;
}

void slap(AppViewModel &vm)
{
    // A hundred equal samples give the sensor a steady reading first, so the jump to 1.5 on x
    // stands out as a slap.
    for (int i = 0; i < 100; ++i)
        vm.motionSensor()->handleSample(0, 0, -1);
    vm.motionSensor()->handleSample(1.5, 0, -1);
}

// What the stand-in was shown since the last call.
void mapSlapToShowDesktop(AppViewModel &vm)
{
    // The copy is const and with() yields a changed value, so the mapping takes effect only
    // through setTriggerSettings.
    const TriggerSettings settings = vm.triggerSettings();
    const QString slap = QStringLiteral("slap");
    vm.setTriggerSettings(
        settings.with(slap, settings.config(slap).withActionType(int(ActionType::showDesktop))));
}

// Returns what the fake server printed since the last call, one JSON object per line, as "app |
// summary | body | desktopEntry". Reading drains the pipe, so a notification is returned only
// once.
QStringList notificationsSeen(QProcess &server)
{
    QStringList seen;
    for (const QByteArray &line : server.readAll().split('\n')) {
        // Splitting after a final newline leaves an empty last piece.
        if (line.isEmpty())
            continue;
        const QJsonObject n = QJsonDocument::fromJson(line).object();
        seen << n["app"].toString() + " | " + n["summary"].toString() + " | " +
                    n["body"].toString() + " | " + n["desktopEntry"].toString();
    }
    return seen;
}

} // namespace

class FailureReportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Must happen before a test builds its view model: the tests change the cooldown, the
        // notification switch and the slap mapping, and the first one relies on the defaults.
        QFile::remove(Paths::settingsFile());
        LogStore::shared().clear();
    }

    void aFailedRunIsLoggedAndNotified()
    {
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("/usr/bin/python3", {QFINDTESTDATA("support/fake-notification-server.py")});
        QVERIFY2(server.waitForReadyRead(10000),
                 "/usr/bin/python3 with Gio is needed: install python3-gi");
        // The server announces itself before any slap is sent, so the notification finds a
        // receiver.
        QCOMPARE(server.readLine().trimmed(), QByteArray("ready"));

        AppViewModel vm(services());
        QVERIFY(vm.config()->notifyOnFailure()); // on by default
        mapSlapToShowDesktop(vm);
        // Without a cooldown the second slap further down counts however soon it follows.
        vm.config()->setSlapCooldown(0);

        QString printed;
        {
            // QtTest reports on standard output too: captured only around the run.
            StdoutCapture out;
            slap(vm);
            // Runs the event loop while the capture is still in scope, so the engine's line is
            // caught.
            QTest::qWait(300);
            printed = out.text();
        }
        // One failed run leaves two entries, newest first: the error, then the trigger that caused
        // it.
        QTRY_COMPARE(LogStore::shared().entries().size(), 2);
        const LogEntry error = LogStore::shared().entries().first();
        QCOMPARE(error.source, "Show Desktop");
        QCOMPARE(error.output, "the window manager does not support _NET_SHOWING_DESKTOP");
        QVERIFY(error.isError);
        QCOMPARE(LogStore::shared().entries().last().output, "Triggered by Slap");
        // The engine's own line stays.
        QVERIFY2(printed.contains("[ActionEngine] Action showDesktop failed: "
                                  "toggleFailed(\"the window manager does not support "
                                  "_NET_SHOWING_DESKTOP\")"),
                 qPrintable(printed));
        QStringList seen;
        // QTRY_VERIFY evaluates its expression once more after it succeeds. By then the pipe is
        // drained, so += keeps what an earlier poll read; plain assignment would lose it.
        QTRY_VERIFY((seen += notificationsSeen(server), !seen.isEmpty()));
        QCOMPARE(seen,
                 QStringList{"Joltmate | Joltmate: Show Desktop failed | the window manager "
                             "does not support _NET_SHOWING_DESKTOP | com.joltmate.Joltmate"});

        // Switched off: logged still, no notification.
        vm.config()->setNotifyOnFailure(false);
        // The last sample was 1.5 on x, so -1.5 is a fresh jump of 3 and needs no new settling
        // samples.
        vm.motionSensor()->handleSample(-1.5, 0, -1);
        QTRY_COMPARE(LogStore::shared().entries().size(), 4);
        // An absence can only be checked after giving a late notification time to arrive.
        QTest::qWait(500);
        QCOMPARE(notificationsSeen(server), QStringList());
        server.kill();
        server.waitForFinished(2000);
    }

    // The panel shows a failure while it is the newest outcome of an unattended run.
    void theNewestFailureShowsUntilARunSucceeds()
    {
        const auto desktop = std::make_shared<RefusingDesktop>();
        AppViewModel vm(services(desktop));
        vm.config()->setNotifyOnFailure(false);
        vm.config()->setSlapCooldown(0);
        mapSlapToShowDesktop(vm);
        QVERIFY(vm.lastFailure().isEmpty());
        // Created after the set-up, so it counts only the changes that runs cause.
        QSignalSpy changed(&vm, &AppViewModel::lastFailureChanged);

        slap(vm);
        QTRY_COMPARE(vm.lastFailedAction(), QStringLiteral("Show Desktop"));
        QCOMPARE(vm.lastFailure(), "the window manager does not support _NET_SHOWING_DESKTOP");
        QVERIFY(qAbs(vm.lastFailureDate().secsTo(QDateTime::currentDateTimeUtc())) < 60);
        // Action, text and date change together under a single signal.
        QCOMPARE(changed.size(), 1);

        // A try shows its outcome beside its button, not in the panel.
        QSignalSpy tried(&vm, &AppViewModel::tryActionFinished);
        vm.tryAction(ActionType::showDesktop);
        QTRY_COMPARE(tried.size(), 1);
        // The desktop still refuses, so this try failed too, yet the count stays at 1.
        QCOMPARE(changed.size(), 1);

        // The next slap succeeds, which must clear the text, the action and the date.
        desktop->refuses = false;
        vm.motionSensor()->handleSample(-1.5, 0, -1);
        QTRY_VERIFY(vm.lastFailure().isEmpty());
        QVERIFY(vm.lastFailedAction().isEmpty());
        QVERIFY(!vm.lastFailureDate().isValid());

        desktop->refuses = true;
        vm.motionSensor()->handleSample(1.5, 0, -1);
        QTRY_VERIFY(!vm.lastFailure().isEmpty());
        // Emptying the log also withdraws the failure shown from it.
        LogStore::shared().clear();
        QVERIFY(vm.lastFailure().isEmpty());
    }

    // No notification daemon (a bare window manager): the entry is still written and the
    // program carries on.
    void withoutANotificationServerTheEntryStays()
    {
        // No server is started here, and notifications are on by default, so the slap's failure
        // report has nobody to reach.
        AppViewModel vm(services());
        mapSlapToShowDesktop(vm);
        slap(vm);
        QTRY_COMPARE(LogStore::shared().entries().size(), 2);
        QVERIFY(LogStore::shared().entries().first().isError);
        FreedesktopNotifier notifier;
        // Calls the notifier directly to see its own result: waitFor runs the event loop until the
        // coroutine ends, and the returned reason must name the bus service.
        const std::optional<QString> failure =
            QCoro::waitFor(notifier.notify(QStringLiteral("s"), QStringLiteral("b")));
        QVERIFY(failure);
        QVERIFY2(failure->contains("org.freedesktop.Notifications"), qPrintable(*failure));
    }
};

QTEST_MAIN(FailureReportsTest)
#include "tst_FailureReports.moc"
