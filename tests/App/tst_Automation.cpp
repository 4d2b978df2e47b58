// The whole automation on the real rig: a umockdev accelerometer and USB bus, an X
// server with openbox, a PulseAudio null sink and a session bus.
#include "support/Testbed.h"

#include "App/AppViewModel.h"

#include "Actions/X11Clients.h"
#include "Actions/support/SinkRecorder.h"
#include "Logging/LogStore.h"
#include "Triggers/MockHidAccelerometer.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/USBTrigger.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace {

UMockdevTestbed *testbed = nullptr;

QByteArray addAccelerometer()
{
    QString error;
    const QByteArray node = MockHidAccelerometer::add(testbed, 0, &error);
    if (node.isEmpty())
        qFatal("umockdev: %s", qPrintable(error));
    return node;
}

using MockHidAccelerometer::report;

void sendReport(const QByteArray &node, const QByteArray &bytes)
{
    const int fd = umockdev_testbed_get_dev_fd(testbed, node.constData());
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    // The node is a byte stream: spaced reports arrive one per read.
    QTest::qWait(5);
}

QString pactl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(5000))
        qFatal("pactl is needed: install the Debian package pulseaudio-utils");
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString newestLog()
{
    const auto &entries = LogStore::shared().entries();
    return entries.isEmpty() ? QString() : entries.first().source + " / " + entries.first().output;
}

} // namespace

class AutomationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void usbPlaysTheSoundAndASlapPanics()
    {
        X11Clients x;
        QProcess *editor = x.startXterm(QStringLiteral("Editor"));
        QProcess *browser = x.startXterm(QStringLiteral("Browser"));
        const uint32_t editorWindow = x.waitForWindow(editor->processId());
        const uint32_t browserWindow = x.waitForWindow(browser->processId());
        QVERIFY(editorWindow && browserWindow);

        const QByteArray node = addAccelerometer();
        AppViewModel vm;
        QVERIFY2(vm.motionSensor()->isActive(), qPrintable(vm.sourcesStatus()));
        QVERIFY2(vm.usbTrigger()->isActive(), qPrintable(vm.sourcesStatus()));
        QVERIFY(vm.motionSensor()->statusDescription().contains("hidraw"));

        // A plug plays the default sound, audibly.
        SinkRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.error()));
        gchar *usb = umockdev_testbed_add_device(testbed, "usb", "usb1", nullptr, "idVendor",
                                                 "1d6b", nullptr, "DEVTYPE", "usb_device", nullptr);
        g_free(usb);
        QTRY_VERIFY(newestLog().startsWith("Play Sound / Triggered by USB connected: "));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.peak() > 0.05, 5000);
        recorder.stop();

        // A slap hides both windows and mutes the output.
        pactl({"set-sink-volume", "nullsink", "37%"});
        // The node is a byte stream: under load two reports can share one read and the
        // second is dropped, so settle with spare samples and knock until one lands.
        for (int i = 0; i < 150; ++i)
            sendReport(node, report(0, 0, -1));
        for (int knock = 0; knock < 20 && newestLog() != "Panic Mode / Triggered by Slap";
             ++knock) {
            sendReport(node, report(1.5, 0, -1));
            sendReport(node, report(0, 0, -1));
            QTest::qWait(100);
        }
        QCOMPARE(newestLog(), "Panic Mode / Triggered by Slap");
        QTRY_VERIFY(vm.isPanicActive());
        QTRY_VERIFY(x.isIconic(editorWindow));
        QTRY_VERIFY(x.isIconic(browserWindow));
        QVERIFY(pactl({"get-sink-volume", "nullsink"}).contains(" 0%"));

        // Trying panic again brings both back and the volume read at the slap.
        vm.tryAction(ActionType::panic);
        QTRY_VERIFY(!vm.isPanicActive());
        QTRY_VERIFY(!x.isIconic(editorWindow));
        QTRY_VERIFY(!x.isIconic(browserWindow));
        QVERIFY(pactl({"get-sink-volume", "nullsink"}).contains(" 37%"));
    }
};

int main(int argc, char **argv)
{
    // The testbed must exist before any thread starts.
    testbed = newTestbed();
    QGuiApplication app(argc, argv);
    AutomationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Automation.moc"
