// Suspend and resume on the rig: a fake logind on a private bus posing as the system bus,
// a umockdev USB bus, and an accelerometer the test shakes.
#include "support/Testbed.h"

#include "App/AppViewModel.h"

#include "Logging/LogStore.h"
#include "Platform/SleepMonitor.h"
#include "Triggers/FakeSettlingClock.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/SleepGate.h"
#include "Triggers/USBTrigger.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAccelerometer.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

namespace {

UMockdevTestbed *testbed = nullptr;

// logind as far as suspend goes: owns org.freedesktop.login1 and announces sleep.
class FakeLogin1 {
public:
    FakeLogin1() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SystemBus, "fake-login1"))
    {
        if (!m_bus.isConnected() || !m_bus.registerService("org.freedesktop.login1"))
            qFatal("no private system bus: run under the rig with NEEDS sysbus (dbus-daemon)");
    }
    ~FakeLogin1() { QDBusConnection::disconnectFromBus("fake-login1"); }

    void prepareForSleep(bool sleeping)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << sleeping;
        QVERIFY(m_bus.send(signal));
    }

private:
    QDBusConnection m_bus;
};

// What a laptop's hub does around sleep: devices come and go, 1 ms apart. Each on a port of
// its own, so none passes for a re-enumeration of an earlier one.
void reenumerate(int devices)
{
    static int port = 0;
    QList<QByteArray> paths;
    for (int i = 0; i < devices; ++i) {
        const QByteArray name = "1-" + QByteArray::number(++port);
        gchar *path =
            umockdev_testbed_add_device(testbed, "usb", name.constData(), nullptr, "idVendor",
                                        "1d6b", nullptr, "DEVTYPE", "usb_device", nullptr);
        paths << path;
        g_free(path);
        QTest::qWait(1);
    }
    for (const QByteArray &path : paths) {
        umockdev_testbed_uevent(testbed, path.constData(), "remove");
        umockdev_testbed_remove_device(testbed, path.constData());
        QTest::qWait(1);
    }
}

// Rest long enough to settle the filter, then knock hard, again and again.
void shake(FakeAccelerometer &accelerometer)
{
    QVERIFY(accelerometer.withSink([](AccelerometerSink &sink) {
        for (int i = 0; i < 150; ++i)
            sink.sample(0, 0, -1);
        for (int i = 0; i < 10; ++i) {
            sink.sample(1.5, 0, -1);
            sink.sample(0, 0, -1);
        }
    }));
}

bool anyStartsWith(const QStringList &lines, const QString &prefix)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString &line) { return line.startsWith(prefix); });
}

QStringList logged()
{
    QStringList outputs;
    for (const LogEntry &entry : LogStore::shared().entries())
        outputs.prepend(entry.source + " / " + entry.output);
    return outputs;
}

} // namespace

class SuspendResumeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingFiresAroundSleepAndAllAfterwards()
    {
        FakeLogin1 login1;
        auto accelerometer = std::make_shared<FakeAccelerometer>();
        PlatformServices services = PlatformServices::system();
        services.accelerometer = accelerometer;
        services.workspace = std::make_shared<FakeWorkspace>();
        services.outputVolume = std::make_shared<FakeOutputVolume>();
        auto usbClock = std::make_shared<FakeSettlingClock>();
        services.settlingClock = usbClock;
        const std::shared_ptr<SleepMonitor> monitor = services.sleepMonitor;
        LogCapture log;
        // Each poll ends a settling window: whatever has been read so far goes out.
        const auto usbLines = [&](const char *text) {
            usbClock->advance(10 * PlugSettler::settlingWindowMs);
            return log.messages("USBTrigger").filter(text).size();
        };
        AppViewModel vm(services);
        double now = 100;
        // One clock for the gate and the slap cooldown, so "a minute later" holds for both.
        vm.sleepGate()->setClock([&] { return now; });
        const QDateTime start = QDateTime::currentDateTimeUtc();
        vm.motionSensor()->setClock([&] { return start.addMSecs(qint64(now * 1000)); });
        QTRY_VERIFY2(monitor->isListening(), qPrintable(log.messages("SleepMonitor").join('\n')));
        QVERIFY(vm.usbTrigger()->isActive());

        // The lid closes: the laptop shakes and the hub lets go of its devices.
        login1.prepareForSleep(true);
        QTRY_COMPARE(log.messages("SleepMonitor").filter("PrepareForSleep(true)").size(), 1);
        shake(*accelerometer);
        reenumerate(3);
        // Everything arrived and was dropped.
        QTRY_VERIFY(usbLines("USB event: usbDisconnect") >= 1);
        QTRY_COMPARE(vm.motionSensor()->sampleCount(), 170);
        QCOMPARE(logged(), QStringList());

        // Waking: the filter settles again from fresh samples, and the burst and a shake
        // within the settle time fire nothing either.
        login1.prepareForSleep(false);
        QTRY_COMPARE(vm.motionSensor()->sampleCount(), 0);
        reenumerate(3);
        shake(*accelerometer);
        QTRY_COMPARE(vm.motionSensor()->sampleCount(), 170);
        QTRY_VERIFY(usbLines("USB event: usbConnect") >= 2);
        QTRY_VERIFY(usbLines("USB event: usbDisconnect") >= 2);
        QTest::qWait(100);
        QCOMPARE(logged(), QStringList());
        QCOMPARE(log.messages("SleepGate").filter("Dropping trigger events").size(), 1);

        // A minute later the same burst and shake fire as usual.
        now += 60;
        reenumerate(3);
        QTRY_VERIFY((usbLines(""),
                     anyStartsWith(logged(), "Play Sound / Triggered by USB disconnected: ")));
        QVERIFY(anyStartsWith(logged(), "Play Sound / Triggered by USB connected: "));
        shake(*accelerometer);
        QTRY_VERIFY(logged().contains("Panic Mode / Triggered by Slap"));
    }
};

int main(int argc, char **argv)
{
    // The testbed must exist before any thread starts.
    testbed = newTestbed();
    QCoreApplication app(argc, argv);
    SuspendResumeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SuspendResume.moc"
