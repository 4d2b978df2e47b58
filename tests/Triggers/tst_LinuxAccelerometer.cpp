// umockdev first: glib's headers must not meet Qt's keywords.
#include <umockdev.h>

#include "Config/AppConfig.h"
#include "Platform/Linux/LinuxAccelerometer.h"
#include "Platform/NotificationHub.h"
#include "Platform/Platform.h"
#include "Triggers/MockHidAccelerometer.h"
#include "Triggers/MotionSensorTrigger.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <linux/input.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Set once in main() before the tests run and released there after the last one. The helpers below
// use it without a null check, so none of them may run before main() has set it.
UMockdevTestbed *testbed = nullptr;
// Devices a test added; removed after it, since clearing the testbed keeps stale nodes.
QList<QByteArray> added;

using MockHidAccelerometer::vendorDescriptor;

// Values are raw units, 65536 to 1 g. The default of 22 bytes is the shortest length the parser
// takes; a test passes 21 to get a report that must be dropped.
QByteArray report(qint32 x, qint32 y, qint32 z, int length = 22)
{
    return MockHidAccelerometer::rawReport(x, y, z, length);
}

// Each call makes a new node: the testbed cannot reuse the name of a removed one.
QByteArray addHidraw(const QByteArray &descriptorHex)
{
    static int next = 0;
    const int n = next++;
    QString error;
    const QByteArray node = MockHidAccelerometer::add(testbed, n, &error, descriptorHex);
    // A QVERIFY cannot stand here: on failure it expands to a plain return, which a function with
    // a return value does not allow. Aborting also keeps a test from going on with an empty node
    // name.
    if (node.isEmpty())
        qFatal("umockdev: %s", qPrintable(error));
    const QByteArray hid = "/sys" + MockHidAccelerometer::hidPath(n);
    // The hidraw child goes in before its HID parent, because cleanup() removes devices in list
    // order and the child must go first.
    added << hid + "/hidraw/hidraw" + QByteArray::number(n) << hid;
    return node;
}

// Returns the sysfs path of the new device, which umockdev_testbed_set_attribute() takes when a
// test changes a reading later. The raw values and the scale are passed as text, just as sysfs
// shows them.
QString addIio(const char *x, const char *y, const char *z, const char *scale,
               const char *offset = nullptr)
{
    // Each device gets a fresh name: the testbed cannot reuse a removed node's.
    static int next = 0;
    const QByteArray name = "iio:device" + QByteArray::number(next++);
    const QByteArray node = "/dev/" + name;
    // Names and values alternate in one flat list. The list holds bare pointers, so the strings
    // behind them must live until the add call below has returned.
    QList<const char *> attributes = {"name",           "accel_3d", "in_accel_x_raw", x,
                                      "in_accel_y_raw", y,          "in_accel_z_raw", z,
                                      "in_accel_scale", scale};
    // Without an offset the attribute is left out altogether, so the case of a sensor that has no
    // such entry is covered and not merely one whose offset is 0.
    if (offset)
        attributes << "in_accel_offset" << offset;
    // The null ends the list; without it umockdev would read on past the last value.
    attributes << nullptr;
    const char *properties[] = {"DEVNAME", node.constData(), nullptr};
    gchar *path = umockdev_testbed_add_devicev(testbed, "iio", name.constData(), nullptr,
                                               const_cast<gchar **>(attributes.data()),
                                               const_cast<gchar **>(properties));
    // The path is allocated by umockdev and owned by the caller, so it is copied twice, for the
    // result and for cleanup(), before g_free().
    const QString result = QString::fromUtf8(path);
    added << QByteArray(path);
    g_free(path);
    return result;
}

// Writes at the testbed's end of the node, so the bytes come out where the device under test
// reads. A failed check here returns only from this helper: the calling test runs on, already
// marked as failed.
void sendReport(const QByteArray &node, const QByteArray &bytes)
{
    const int fd = umockdev_testbed_get_dev_fd(testbed, node.constData());
    QVERIFY(fd >= 0);
    // The full count is compared, so a partial write fails here and not later as a puzzling
    // sample.
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
}

// Records what a reader delivers, from the reader thread.
struct RecordingSink : AccelerometerSink {
    // Held by both callbacks while they append. It is not recursive: a test that holds it must not
    // call sampleCount(), which would then wait for itself.
    QMutex mutex;
    QList<qsizetype> lengths;
    QList<std::array<double, 3>> samples;

    // The length is noted before parsing, so a report that the parser refuses still shows up in
    // lengths but not in samples. That lets a test tell a dropped report from one that never
    // arrived.
    void report(const unsigned char *bytes, std::ptrdiff_t length) override
    {
        QMutexLocker lock(&mutex);
        lengths << length;
        double x, y, z;
        if (MotionSensorTrigger::parseReport(bytes, length, &x, &y, &z))
            samples.append({x, y, z});
    }
    // Takes values that are already in g. Both callbacks append to the same list, so a check on
    // samples works the same for raw reports and for ready values.
    void sample(double x, double y, double z) override
    {
        QMutexLocker lock(&mutex);
        samples.append({x, y, z});
    }
    // Returns a copy of the count taken under the lock, which makes it fit for the repeated checks
    // of QTRY_VERIFY while the reader thread is still appending.
    qsizetype sampleCount()
    {
        QMutexLocker lock(&mutex);
        return samples.size();
    }
};

// Runs read() on its own thread for the lifetime of the object.
struct Reader {
    LinuxAccelerometer &device;
    RecordingSink sink;
    // Declared last on purpose: members are initialised in this order, and the thread calls read()
    // with device and sink at once, so both must exist before it starts.
    std::thread thread;
    // The device must have been opened by the caller; here it is only read. The object cannot be
    // moved, since the thread works through its this pointer.
    explicit Reader(LinuxAccelerometer &d) : device(d), thread([this] { device.read(sink); }) {}
    ~Reader()
    {
        // The order matters. interrupt() makes read() return, join() waits until it has, and only
        // then is the device closed, so nothing is closed under a running read. Without the
        // interrupt, join() would wait for good.
        device.interrupt();
        thread.join();
        device.close();
    }
};

// Lists the names as the kernel keeps them, one for each thread of this process. The kernel cuts a
// name to 15 characters, so com.joltmate.hidThread is found here as com.joltmate.hi.
QStringList kernelThreadNames()
{
    QStringList names;
    for (const QString &task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        // A thread can end between the directory listing and this open; its entry is then skipped.
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

} // namespace

// Runs the real Linux device code on simulated nodes. A test adds a device to the testbed, opens
// it, and lets a Reader or a whole MotionSensorTrigger read while the test writes to the node.
// Which backend is picked follows from the kind of device that was added, so only one may be
// present at a time.
class LinuxAccelerometerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each test and each data row, also after a failed one. The tests that
    // expect no device, and those that expect a certain backend, depend on the testbed being empty
    // again.
    void cleanup()
    {
        for (const QByteArray &device : std::as_const(added))
            umockdev_testbed_remove_device(testbed, device.constData());
        added.clear();
    }

    // Sends a good, a short and another good report and compares both lists: three lengths arrive,
    // two samples result. The good report after the short one shows that reading goes on after a
    // drop.
    void hidrawReportsBecomeSamplesAndShortOnesAreDropped()
    {
        const QByteArray node = addHidraw(vendorDescriptor);
        LinuxAccelerometer device;
        QCOMPARE(device.checkAccess(), AccelerometerDevice::Access::granted);
        const auto opened = device.open();
        QCOMPARE(opened.status, AccelerometerDevice::OpenResult::Status::opened);
        QCOMPARE(opened.backend, "hidraw");
        QCOMPARE(opened.deviceCount, 1);
        QCOMPARE(opened.description, "hidraw (" + node + ")");

        Reader reader(device);
        // The node is a byte stream: space the reports so each read gets one.
        const QByteArray reports[] = {report(65536, -65536, 0), report(65536, 65536, 65536, 21),
                                      report(0, 32768, -131072)};
        for (const QByteArray &r : reports) {
            sendReport(node, r);
            QTRY_VERIFY_WITH_TIMEOUT(reader.sink.lengths.size() == (&r - reports) + 1, 5000);
        }
        // Made after reader, so it is released before the Reader's destructor joins the thread.
        // The other way round, a thread waiting for this mutex could never end.
        QMutexLocker lock(&reader.sink.mutex);
        QCOMPARE(reader.sink.lengths, (QList<qsizetype>{22, 21, 22}));
        QCOMPARE(reader.sink.samples.size(), 2);
        // Exact comparison works, because the divisor 65536 is a power of two: 32768 gives 0.5 and
        // -131072 gives -2.0 without rounding.
        QCOMPARE(reader.sink.samples[0], (std::array<double, 3>{1.0, -1.0, 0.0}));
        QCOMPARE(reader.sink.samples[1], (std::array<double, 3>{0.0, 0.5, -2.0}));
    }

    // Each row is refused for another reason: the wrong page, the right page with another usage,
    // the right usage one level too deep, and a descriptor that stops too early. The last one also
    // checks that parsing ends at the end of the data.
    void otherHidDevicesAreNotOpened_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::newRow("generic desktop mouse") << QByteArray("05010902A101C0");
        QTest::newRow("vendor page, other usage") << QByteArray("0600FF0901A101C0");
        QTest::newRow("usage only inside a nested collection")
            << QByteArray("0600FF0901A1010903A101C0C0");
        QTest::newRow("truncated") << QByteArray("0600FF0903A1");
    }
    // The node exists and can be read, yet the status must be noDevice and not openFailed: a HID
    // device that does not match counts as absent.
    void otherHidDevicesAreNotOpened()
    {
        QFETCH(QByteArray, descriptor);
        addHidraw(descriptor);
        LinuxAccelerometer device;
        const auto opened = device.open();
        QCOMPARE(opened.status, AccelerometerDevice::OpenResult::Status::noDevice);
    }

    // Follows a knock the whole way: bytes written to the node, the reader thread, the filter, and
    // the event delivered on this thread. It also checks that a second start() and a second stop()
    // change and log nothing.
    void slapReachesEventsEndToEnd()
    {
        const QByteArray node = addHidraw(vendorDescriptor);
        AppConfig config;
        config.setSensitivity(0.5);
        config.setSlapCooldown(0.5);
        MotionSensorTrigger trigger(&config, Platform::createAccelerometer());
        QList<TriggerEvent> events;
        Subscription subscription =
            trigger.eventStream().subscribe(&trigger, [&](const TriggerEvent &e) { events << e; });

        LogCapture log;
        trigger.start();
        QVERIFY(trigger.isActive());
        QCOMPARE(trigger.statusDescription(), "hidraw (" + node + ")");
        QVERIFY2(log.messages("MotionSensor").last() ==
                     "MotionSensorTrigger started via hidraw (" + node +
                         ") — threshold: 0.500000g, cooldown: 0.500000s, devices: 1",
                 qPrintable(log.messages("MotionSensor").last()));
        // Kept to compare after the second start(): the same pointer and an empty log show that no
        // new reader was made.
        QThread *reader = trigger.readerThread();
        log.clear();
        trigger.start();
        QCOMPARE(trigger.readerThread(), reader);
        QVERIFY(log.messages("MotionSensor").isEmpty());
        // Polled, since the name appears only once the new thread is running.
        QTRY_VERIFY(kernelThreadNames().contains("com.joltmate.hi"));

        // At rest (1 g on z) until the filter has settled, then a 3 g knock on x.
        while (trigger.sampleCount() < 101) {
            // The first 100 samples only settle the filter, so reaching 101 means that at least
            // one was judged as well. By then the 1 g on z has shrunk to about 0.9 to the power of
            // 101, some 0.00002 g, far below the threshold of 0.5 g. qWait() also runs the event
            // loop, so a false event would have been delivered before the check below.
            sendReport(node, report(0, 0, 65536));
            QTest::qWait(2);
        }
        QVERIFY(events.isEmpty());
        // The first knock sample measures about 2.7 g, since the filter takes a tenth off 3 g. The
        // loop stops at the first event; samples sent before it is delivered fall into the 0.5 s
        // cooldown, so the count stays 1.
        for (int i = 0; i < 200 && events.isEmpty(); ++i) {
            sendReport(node, report(3 * 65536, 0, 65536));
            QTest::qWait(5);
        }
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].type, TriggerType::slap);
        QVERIFY(events[0].metadata.value("magnitude").toDouble() > 2.0);

        trigger.stop();
        QVERIFY(!trigger.isActive());
        QVERIFY(!trigger.readerThread());
        log.clear();
        trigger.stop();
        QVERIFY(log.messages("MotionSensor").isEmpty());
    }

    // Adds no device, so it holds only if cleanup() has removed those of the tests before.
    void noDeviceLeavesTriggerInactive()
    {
        AppConfig config;
        MotionSensorTrigger trigger(&config, Platform::createAccelerometer());
        LogCapture log;
        // The spy has to be in place before start(), which reports the missing device before it
        // returns.
        QSignalSpy notified(&NotificationHub::instance(),
                            &NotificationHub::motionSensorUnavailable);
        trigger.start();
        QVERIFY(!trigger.isActive());
        QStringList errors;
        for (const auto &line : log.lines())
            if (line.type == QtCriticalMsg)
                errors << line.message;
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith("No accelerometer HID device found."));
        QCOMPARE(notified.size(), 1);
        QVERIFY(notified[0][0].toString().startsWith("No accelerometer found"));
        QVERIFY(trigger.statusDescription().startsWith("No accelerometer found"));
    }

    // Here the matching device is present but may not be read. The trigger must then tell the user
    // about access and not say that there is no accelerometer.
    void unreadableNodeTakesTheAccessPath()
    {
        const QByteArray node = addHidraw(vendorDescriptor);
        gchar *rootDir = umockdev_testbed_get_root_dir(testbed);
        const QString root = QString::fromUtf8(rootDir);
        g_free(rootDir);
        // The node in the testbed is a link to a pseudo terminal, and the rights that count when
        // opening are those of the target.
        const QString pty = QFile::symLinkTarget(root + node);
        QVERIFY(!pty.isEmpty());
        QCOMPARE(::chmod(QFile::encodeName(pty).constData(), 0), 0);
        // As root, look at the node with another user's rights, on this thread only; the
        // private test folders must then be searchable by that user.
        const bool asRoot = geteuid() == 0;
        if (asRoot) {
            // Walks from the testbed's root up to, but not including, the file system root. One
            // parent that the other user cannot search would make the node look missing instead of
            // forbidden.
            for (QString dir = root; dir.length() > 1; dir = QFileInfo(dir).path())
                ::chmod(QFile::encodeName(dir).constData(), 0755);
            // The preload connects to the testbed's ioctl socket when a node opens.
            for (const QFileInfo &socket : QDir(root + "/ioctl").entryInfoList(QDir::System))
                ::chmod(QFile::encodeName(socket.filePath()).constData(), 0777);
            // Comes after the chmod calls, which need root's rights. The call changes file access
            // for this thread only and reports no error, so the next line asks again: -1 is no
            // valid id, changes nothing and returns the one in force.
            setfsuid(65534);
            QCOMPARE(int(setfsuid(-1)), 65534);
        }

        AppConfig config;
        MotionSensorTrigger trigger(&config, Platform::createAccelerometer());
        LogCapture log;
        QSignalSpy notified(&NotificationHub::instance(),
                            &NotificationHub::motionSensorUnavailable);
        trigger.start();
        // Restored before the first check, because a failing check returns at once and the later
        // tests would then run with the other user's rights.
        if (asRoot)
            setfsuid(0);

        QVERIFY(!trigger.isActive());
        const QStringList lines = log.messages("MotionSensor");
        // A denied access check does not end start(): it goes on to open the device, which fails
        // as well. That gives the status line and one line for each of the two failures, and
        // further down two notifications. The -13 is the negated errno for permission denied.
        QVERIFY2(lines.size() == 3, qPrintable(lines.join('\n')));
        QCOMPARE(lines[0], "Input Monitoring access status (0=granted,1=denied,2=unknown): 1");
        QVERIFY(lines[1].startsWith(
            "Input Monitoring NOT granted. Requested access (granted now: false)."));
        QCOMPARE(lines[2], "Failed to open HID manager: -13. May need sudo or elevated "
                           "privileges.");
        QCOMPARE(notified.size(), 2);
        QVERIFY(notified[0][0].toString().startsWith("Grant read access to the accelerometer"));
        QVERIFY(notified[1][0].toString().startsWith("Cannot access accelerometer."));
        QVERIFY(trigger.statusDescription().contains("Permission denied"));
    }

    void iioAttributesGiveSamplesInG_data()
    {
        QTest::addColumn<QByteArray>("offset");
        QTest::addColumn<QByteArray>("x");
        QTest::newRow("no offset") << QByteArray() << QByteArray("1000");
        // The offset is added first: (990 + 10) × 0.00980665 is 9.80665 m/s², or 1 g. Scaling
        // before adding would give a far larger value.
        QTest::newRow("offset added before scaling") << QByteArray("10") << QByteArray("990");
    }
    void iioAttributesGiveSamplesInG()
    {
        QFETCH(QByteArray, offset);
        QFETCH(QByteArray, x);
        // 0.00980665 m/s² per unit: 1000 units are one standard gravity.
        const QString sys = addIio(x.constData(), "-500", "0", "0.009806650",
                                   offset.isEmpty() ? nullptr : offset.constData());
        LinuxAccelerometer device;
        const auto opened = device.open();
        QCOMPARE(opened.status, AccelerometerDevice::OpenResult::Status::opened);
        QCOMPARE(opened.backend, "iio");
        QVERIFY(opened.description.contains("iio:device"));

        Reader reader(device);
        QTRY_VERIFY(reader.sink.sampleCount() >= 1);
        {
            // The block lets go of the lock before the wait below, whose check takes the same
            // mutex and which needs the reader to append further samples.
            QMutexLocker lock(&reader.sink.mutex);
            const auto s = reader.sink.samples[0];
            // The one offset applies to all three axes. In the row with 10, y becomes -490 units
            // or -0.49 g, and z becomes 10 units or 0.01 g.
            const double extra = offset.isEmpty() ? 0.0 : 10.0;
            QVERIFY(qAbs(s[0] - 1.0) < 1e-9);
            QVERIFY(qAbs(s[1] - (-500 + extra) / 1000.0) < 1e-9);
            QVERIFY(qAbs(s[2] - extra / 1000.0) < 1e-9);
        }
        // A new value shows up at a later poll.
        umockdev_testbed_set_attribute(testbed, sys.toUtf8().constData(), "in_accel_z_raw", "2000");
        // The margin is 0.02 because the offset row ends at 2.01 g and the plain one at 2.0 g. The
        // last sample is checked, since polls made before the change still delivered the old
        // value.
        QTRY_VERIFY([&] {
            QMutexLocker lock(&reader.sink.mutex);
            return qAbs(reader.sink.samples.last()[2] - 2.0) < 0.02;
        }());
    }

    // The axis entries give byte order, sign, used and stored bits, and shift. z differs from x
    // and y in all but the sign, so a reader that applied one format to all axes would fail.
    void iioBufferGivesSamplesWhenTheKernelOffersATrigger()
    {
        // 16-bit x, y, z and a 64-bit timestamp: the timestamp is aligned to 8 bytes.
        const QByteArray text = "P: /devices/platform/accel/iio:device90\n"
                                "N: iio:device90\n"
                                "E: DEVNAME=/dev/iio:device90\n"
                                "E: SUBSYSTEM=iio\n"
                                "A: name=accel_3d\n"
                                "A: in_accel_x_raw=0\nA: in_accel_y_raw=0\nA: in_accel_z_raw=0\n"
                                "A: in_accel_scale=0.00980665\n"
                                "A: buffer/enable=0\n"
                                "A: trigger/current_trigger=accel_3d-dev0\n"
                                "A: scan_elements/in_accel_x_en=0\n"
                                "A: scan_elements/in_accel_x_index=0\n"
                                "A: scan_elements/in_accel_x_type=le:s16/16>>0\n"
                                "A: scan_elements/in_accel_y_en=0\n"
                                "A: scan_elements/in_accel_y_index=1\n"
                                "A: scan_elements/in_accel_y_type=le:s16/16>>0\n"
                                "A: scan_elements/in_accel_z_en=0\n"
                                "A: scan_elements/in_accel_z_index=2\n"
                                "A: scan_elements/in_accel_z_type=be:s12/16>>4\n"
                                "A: scan_elements/in_timestamp_en=1\n"
                                "A: scan_elements/in_timestamp_index=3\n"
                                "A: scan_elements/in_timestamp_type=le:s64/64>>0\n\n";
        GError *error = nullptr;
        QVERIFY2(umockdev_testbed_add_from_string(testbed, text.constData(), &error),
                 error ? error->message : "");
        const QString sys = "/sys/devices/platform/accel/iio:device90";
        added << sys.toUtf8();
        const QByteArray node = "/dev/" + QFileInfo(sys).fileName().toUtf8();
        // Returns a question mark if the attribute cannot be opened, so a missing one fails the
        // comparison and is not mistaken for an empty one.
        auto attribute = [&](const char *name) {
            QFile file(sys + "/" + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
        };
        LinuxAccelerometer device;
        const auto opened = device.open();
        QCOMPARE(opened.status, AccelerometerDevice::OpenResult::Status::opened);
        // Both attributes start as 0 in the text above, so reading 1 shows that open() itself
        // switched the axis and the buffer on, before any reader runs.
        QCOMPARE(attribute("buffer/enable"), "1");
        QCOMPARE(attribute("scan_elements/in_accel_z_en"), "1");
        {
            // The inner block ends the Reader, and with it closes the device, so that the check
            // after the block can see the buffer switched off again.
            Reader reader(device);
            // x = 1000 (1 g), y = -500, z = -250 as a big-endian 12-bit value shifted by 4.
            QByteArray record(16, '\0');
            record[0] = char(1000 & 0xFF);
            record[1] = char(1000 >> 8);
            record[2] = char(quint16(-500) & 0xFF);
            record[3] = char(quint16(-500) >> 8);
            // -250 is FF06 in 16 bits; shifted left by 4 it is F060, stored as F0 60. Reading it
            // back, the shift right leaves F06, whose top bit is set, so it must be extended from
            // 12 bits to get -250 again.
            const quint16 z = quint16(quint16(-250) << 4);
            record[4] = char(z >> 8);
            record[5] = char(z & 0xFF);
            sendReport(node, record);
            QTRY_VERIFY(reader.sink.sampleCount() >= 1);
            QMutexLocker lock(&reader.sink.mutex);
            const auto s = reader.sink.samples[0];
            QVERIFY(qAbs(s[0] - 1.0) < 1e-9);
            QVERIFY(qAbs(s[1] + 0.5) < 1e-9);
            QVERIFY2(qAbs(s[2] + 0.25) < 1e-9, qPrintable(QString::number(s[2])));
            QCOMPARE(reader.sink.samples.size(), 1); // no polling beside the buffer
        }
        QCOMPARE(attribute("buffer/enable"), "0");
    }

    void evdevEventsGiveSamplesInG_data()
    {
        QTest::addColumn<bool>("hasZ");
        QTest::newRow("three axes") << true;
        QTest::newRow("two axes read z as 0") << false;
    }
    void evdevEventsGiveSamplesInG()
    {
        QFETCH(bool, hasZ);
        // Each data row gets a node name of its own, since a removed node's name cannot be used
        // again.
        static int next = 40;
        const QByteArray name = "event" + QByteArray::number(next++);
        const QByteArray node = "/dev/input/" + name;
        const QByteArray text = "P: /devices/platform/accel/input/input9/" + name + "\nN: input/" +
                                name + "\nE: DEVNAME=" + node +
                                "\nE: SUBSYSTEM=input\nE: ID_INPUT_ACCELEROMETER=1\n\n";
        GError *error = nullptr;
        QVERIFY2(umockdev_testbed_add_from_string(testbed, text.constData(), &error),
                 error ? error->message : "");
        added << "/sys/devices/platform/accel/input/input9/" + name;

        // INPUT_PROP_ACCELEROMETER (bit 6), ABS_X/Y(/Z), 256 units per g on every axis.
        auto absinfo = [](int resolution) {
            QByteArray info(24, '\0');
            info[8] = char(0x00); // maximum 512
            info[9] = char(0x02);
            info[20] = char(resolution & 0xFF);
            info[21] = char(resolution >> 8);
            return info.toHex().toUpper();
        };
        QTemporaryFile ioctls;
        QVERIFY(ioctls.open());
        ioctls.write("@DEV " + node + "\n");
        ioctls.write("EVIOCGPROP 8 4000000000000000\n");
        // The absolute-axis bitmap is ABS_MAX + 1 bits: two 64-bit words.
        ioctls.write("EVIOCGBIT(3) 16 " + QByteArray(hasZ ? "07" : "03") + QByteArray(30, '0') +
                     "\n");
        // For the row with two axes no answer for the third is recorded, in line with the bitmap
        // above, which has only the two lowest bits set.
        for (int axis = 0; axis < (hasZ ? 3 : 2); ++axis)
            ioctls.write("EVIOCGABS(" + QByteArray::number(axis) + ") 0 " + absinfo(256) + "\n");
        // Closing flushes the text to disk before umockdev reads it. The temporary file itself
        // stays until ioctls goes out of scope.
        ioctls.close();
        QVERIFY2(umockdev_testbed_load_ioctl(testbed, node.constData(),
                                             QFile::encodeName(ioctls.fileName()).constData(),
                                             &error),
                 error ? error->message : "");

        LinuxAccelerometer device;
        const auto opened = device.open();
        QCOMPARE(opened.status, AccelerometerDevice::OpenResult::Status::opened);
        QCOMPARE(opened.backend, "evdev");
        Reader reader(device);
        auto event = [](int type, int code, int value) {
            input_event e = {};
            e.type = quint16(type);
            e.code = quint16(code);
            e.value = value;
            return QByteArray(reinterpret_cast<const char *>(&e), sizeof e);
        };
        // Sent in one write; the SYN_REPORT at the end closes the group and makes it one sample.
        // At 256 units per g, -128 is -0.5 g. The z event is sent in both rows, so with two axes
        // it must be ignored and z stay 0.
        sendReport(node, event(EV_ABS, ABS_X, 256) + event(EV_ABS, ABS_Y, -128) +
                             event(EV_ABS, ABS_Z, 512) + event(EV_SYN, SYN_REPORT, 0));
        QTRY_VERIFY(reader.sink.sampleCount() >= 1);
        QMutexLocker lock(&reader.sink.mutex);
        QCOMPARE(reader.sink.samples[0], (std::array<double, 3>{1.0, -0.5, hasZ ? 2.0 : 0.0}));
    }

    // The values never change, so the count also shows that each poll delivers a sample whether or
    // not the reading is new.
    void iioPollsAtAHundredHertz()
    {
        addIio("0", "0", "1000", "0.009806650");
        LinuxAccelerometer device;
        QCOMPARE(device.open().status, AccelerometerDevice::OpenResult::Status::opened);
        Reader reader(device);
        QTRY_VERIFY(reader.sink.sampleCount() >= 1);
        // Counting starts after the first sample, so the time the reader takes to start does not
        // lower the rate.
        const qsizetype first = reader.sink.sampleCount();
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(300);
        // Divides by the time that really passed, since qWait() may take longer than asked. Thirty
        // more samples in 300 ms give 100 per second.
        const double rate = (reader.sink.sampleCount() - first) * 1000.0 / timer.elapsed();
        // Loose bounds: a loaded machine may lag, but never run far ahead.
        QVERIFY2(rate > 20 && rate < 115, qPrintable(QString::number(rate)));
    }
};

// Written out instead of using a QTEST macro, because the testbed has to be made before
// QCoreApplication and released after the tests.
int main(int argc, char **argv)
{
    // The testbed must exist before any thread starts.
    if (!qgetenv("LD_PRELOAD").contains("umockdev-preload")) {
        fprintf(stderr, "not under umockdev-wrapper: install the Debian package umockdev and "
                        "run through the test rig\n");
        return 1;
    }
    testbed = umockdev_testbed_new();
    QCoreApplication app(argc, argv);
    LinuxAccelerometerTest test;
    const int result = QTest::qExec(&test, argc, argv);
    g_object_unref(testbed);
    return result;
}

#include "tst_LinuxAccelerometer.moc"
