// The whole automation on the real rig: a umockdev accelerometer and USB bus, an X
// server with openbox, a PulseAudio null sink and a session bus.
#include <umockdev.h>

#include "AppViewModel.h"

#include "Actions/X11Clients.h"
#include "Actions/support/SinkRecorder.h"
#include "Logging/LogStore.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/USBTrigger.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace {

UMockdevTestbed *testbed = nullptr;

// A HID device declaring the vendor usage page 0xFF00, usage 3.
QByteArray addAccelerometer()
{
    const QByteArray hid = "/devices/platform/spu/0018:05AC:8104.0001";
    const QByteArray text = "P: " + hid +
                            "/hidraw/hidraw0\nN: hidraw0\nE: DEVNAME=/dev/hidraw0\n"
                            "E: SUBSYSTEM=hidraw\n\nP: " +
                            hid +
                            "\nE: SUBSYSTEM=hid\nH: report_descriptor="
                            "0600FF0903A101150026FF00750895168102C0\n\n";
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, text.constData(), &error))
        qFatal("umockdev: %s", error->message);
    return "/dev/hidraw0";
}

// One 22-byte input report: three little-endian axes at 6, 10, 14, 65536 units per g.
QByteArray report(double x, double y, double z)
{
    QByteArray bytes(22, '\0');
    const double values[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        const auto raw = quint32(qint32(values[axis] * 65536));
        for (int b = 0; b < 4; ++b)
            bytes[6 + axis * 4 + b] = char((raw >> (8 * b)) & 0xFF);
    }
    return bytes;
}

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
        QTRY_COMPARE(newestLog(), "Play Sound / Triggered by USB connected");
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
    testbed = umockdev_testbed_new();
    QGuiApplication app(argc, argv);
    AutomationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Automation.moc"
