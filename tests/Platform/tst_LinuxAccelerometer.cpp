// umockdev first: glib's headers must not meet Qt's keywords.
#include "support/Testbed.h"

#include "Config/AppConfig.h"
#include "Platform/Linux/Accelerometer/IioAccelerometer.h"
#include "Platform/Linux/Accelerometer/LinuxAccelerometer.h"
#include "Platform/NotificationHub.h"
#include "Platform/Platform.h"
#include "Triggers/MockHidAccelerometer.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/RealAccelerometers.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <linux/input.h>
#include <optional>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Set by main before the tests run and released after them. The helpers below use it without a
// null check.
UMockdevTestbed *testbed = nullptr;
// Devices a test added; removed after it, since clearing the testbed keeps stale nodes.
QList<QByteArray> added;

using MockHidAccelerometer::vendorDescriptor;

// Axis values count in 1/65536 g, so 65536 reads back as 1.0. The default of 22 bytes is the
// length the parser accepts in these tests; a length of 21 makes a report that is delivered but
// gives no sample.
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
    // qFatal instead of QVERIFY, since QVERIFY returns without a value and cannot be used in a
    // function that returns one.
    if (node.isEmpty())
        qFatal("umockdev: %s", qPrintable(error));
    const QByteArray hid = "/sys" + MockHidAccelerometer::hidPath(n);
    // The hidraw child goes in before its HID parent, because cleanup() removes the devices from
    // front to back.
    added << hid + "/hidraw/hidraw" + QByteArray::number(n) << hid;
    return node;
}

// Adds a polled IIO accelerometer and returns its sysfs path, which a test can use to change an
// attribute later. The values are attribute text as the kernel would print it; a null offset
// leaves in_accel_offset out altogether.
QString addIio(const char *x, const char *y, const char *z, const char *scale,
               const char *offset = nullptr)
{
    // Each device gets a fresh name: the testbed cannot reuse a removed node's.
    static int next = 0;
    const QByteArray name = "iio:device" + QByteArray::number(next++);
    const QByteArray node = "/dev/" + name;
    // Names and values alternate, and the C function finds the end by the null pointer appended
    // below. The list holds bare pointers, so the strings must live until the call returns.
    QList<const char *> attributes = {"name",           "accel_3d", "in_accel_x_raw", x,
                                      "in_accel_y_raw", y,          "in_accel_z_raw", z,
                                      "in_accel_scale", scale};
    if (offset)
        attributes << "in_accel_offset" << offset;
    attributes << nullptr;
    const char *properties[] = {"DEVNAME", node.constData(), nullptr};
    gchar *path = umockdev_testbed_add_devicev(testbed, "iio", name.constData(), nullptr,
                                               const_cast<gchar **>(attributes.data()),
                                               const_cast<gchar **>(properties));
    // The path is allocated by glib: it is copied twice, as the result and for cleanup(), and then
    // freed.
    const QString result = QString::fromUtf8(path);
    added << QByteArray(path);
    g_free(path);
    return result;
}

// Adds every device of a description; they are removed after the test, children first.
void addFixture(const QByteArray &text)
{
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, text.constData(), &error))
        qFatal("umockdev: %s", error->message);
    QList<QByteArray> paths;
    // A "P: " line gives a device path without its /sys prefix: "P: /devices/platform/a" becomes
    // "/sys/devices/platform/a". Descriptions list parents first, so prepending turns the order
    // around and children come first.
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith("P: "))
            paths.prepend("/sys" + line.mid(3));
    // Put in front of what was added earlier, so that a device hanging below an earlier one is
    // still removed before it.
    added = paths + added;
}

// Feeds a recorded ioctl script to the testbed. Its first line must read "@DEV " followed by the
// node: the five characters are skipped and the rest up to the line break is the node the script
// is loaded for.
void loadIoctls(const QByteArray &script)
{
    const QByteArray node = script.mid(5, script.indexOf('\n') - 5);
    // The testbed reads scripts from a file. close() flushes the text before the load, and the
    // object stays in scope so that the file still exists then.
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(script);
    file.close();
    GError *error = nullptr;
    QVERIFY2(umockdev_testbed_load_ioctl(testbed, node.constData(),
                                         QFile::encodeName(file.fileName()).constData(), &error),
             error ? error->message : "");
}

// A little-endian value of the given width, for buffer records.
QByteArray le(quint64 value, int bytes)
{
    // Lowest byte first: le(0x1234, 2) gives 34 12. A negative value has to be cast to its own
    // width by the caller; quint32(-100) is FFFFFF9C and is written as 9C FF FF FF.
    QByteArray out;
    for (int b = 0; b < bytes; ++b)
        out += char((value >> (8 * b)) & 0xFF);
    return out;
}

// The bytes of one struct input_event, as a read from an evdev node returns them. The time stays
// zero.
QByteArray inputEvent(int type, int code, int value)
{
    input_event e = {};
    e.type = quint16(type);
    e.code = quint16(code);
    e.value = value;
    return QByteArray(reinterpret_cast<const char *>(&e), sizeof e);
}

// Takes read permission on a testbed node away; as root, the calling thread then looks with
// another user's rights until the object goes.
struct Unreadable {
    // Root passes over permission bits, so for root the chmod alone would change nothing. The flag
    // is kept for the destructor, which must undo the switch of user exactly when the constructor
    // made it.
    bool asRoot = geteuid() == 0;
    explicit Unreadable(const QByteArray &node)
    {
        gchar *rootDir = umockdev_testbed_get_root_dir(testbed);
        const QString root = QString::fromUtf8(rootDir);
        g_free(rootDir);
        // In the testbed the node is a symbolic link to a pseudo terminal, and the permission that
        // counts is the one on its target. An empty target means that there is no such link, which
        // ends the program.
        const QString pty = QFile::symLinkTarget(root + node);
        if (pty.isEmpty() || ::chmod(QFile::encodeName(pty).constData(), 0) != 0)
            qFatal("cannot make %s unreadable", node.constData());
        if (asRoot) {
            // The private test folders must be searchable by that user, and the preload
            // connects to the testbed's ioctl sockets when a node opens.
            for (QString dir = root; dir.length() > 1; dir = QFileInfo(dir).path())
                ::chmod(QFile::encodeName(dir).constData(), 0755);
            // QDir::System brings in the sockets, which a plain listing leaves out. Connecting to
            // a socket needs write permission, hence 0777 for them and 0755 for folders. The
            // iterator does not yield the ioctl folder itself, so that one is changed separately
            // afterwards.
            QDirIterator it(root + "/ioctl", QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                ::chmod(QFile::encodeName(it.next()).constData(),
                        it.fileInfo().isDir() ? 0755 : 0777);
            ::chmod(QFile::encodeName(root + "/ioctl").constData(), 0755);
            // This must come last: from here on the thread no longer has root's rights over files,
            // and the chmod calls above would fail. setfsuid() acts on the calling thread alone,
            // so other threads keep their rights.
            setfsuid(65534);
        }
    }
    // Must run on the thread that built the object, since the file system user belongs to a
    // thread. The node keeps its mode 0; as root that no longer matters once the rights are back.
    ~Unreadable()
    {
        if (asRoot)
            setfsuid(0);
    }
};

// Writes to the testbed's end of the node, so the bytes come out where the device under test
// reads. They go in one write, and a partial one fails the test, as the reader would see a cut-off
// report.
void sendReport(const QByteArray &node, const QByteArray &bytes)
{
    const int fd = umockdev_testbed_get_dev_fd(testbed, node.constData());
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
}

// Records what a reader delivers, from the reader thread.
struct RecordingSink : AccelerometerSink {
    // report() and sample() run on the reader thread while the test looks at the lists from its
    // own, so a test holds this lock while it goes through the samples.
    QMutex mutex;
    // The length of each raw report, including those that do not parse. Comparing it with samples
    // shows which reports were dropped.
    QList<qsizetype> lengths;
    QList<std::array<double, 3>> samples;

    // Called by backends that hand over raw reports. The bytes go through the trigger's own
    // parser, so the test sees the same values in g that the trigger would.
    void report(const unsigned char *bytes, std::ptrdiff_t length) override
    {
        QMutexLocker lock(&mutex);
        lengths << length;
        double x, y, z;
        if (MotionSensorTrigger::parseReport(bytes, length, &x, &y, &z))
            samples.append({x, y, z});
    }
    // Called by backends that have already turned their readings into g.
    void sample(double x, double y, double z) override
    {
        QMutexLocker lock(&mutex);
        samples.append({x, y, z});
    }
    qsizetype sampleCount()
    {
        QMutexLocker lock(&mutex);
        return samples.size();
    }
};

// Runs read() on its own thread for the lifetime of the object.
struct Reader {
    // The order of these members matters: they are initialised as declared, and the thread starts
    // using device and sink as soon as it is constructed. If thread stood first, read() could run
    // on a sink that does not exist yet.
    LinuxAccelerometer &device;
    RecordingSink sink;
    std::thread thread;
    // The device must have been opened before, as read() starts at once.
    explicit Reader(LinuxAccelerometer &d) : device(d), thread([this] { device.read(sink); }) {}
    ~Reader()
    {
        // interrupt() makes read() return; without it join() would wait for ever on a quiet
        // device. close() comes after the join, so that the reader does not lose its descriptor in
        // the middle of a read.
        device.interrupt();
        thread.join();
        device.close();
    }
};

// Reads the thread names from /proc as the kernel knows them, which also covers threads that Qt
// did not start.
QStringList kernelThreadNames()
{
    QStringList names;
    for (const QString &task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        // A thread may end between the listing and this open; its file is gone then and it is
        // skipped.
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

} // namespace

// Runs LinuxAccelerometer against devices simulated by umockdev, mostly in the same order: add a
// device, open(), let a Reader run read(), compare the samples, close. Some tests put
// MotionSensorTrigger on top to check events, log lines and notifications. Since open() searches
// the whole testbed, a test must start without the devices of the one before.
class LinuxAccelerometerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each test function and each data row, also when it failed. It relies
    // on the list having children before parents.
    void cleanup()
    {
        for (const QByteArray &device : std::as_const(added))
            umockdev_testbed_remove_device(testbed, device.constData());
        added.clear();
    }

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
            // Waits until as many reports have arrived as were sent: the distance of r from the
            // start of the array is its index, so the first pass waits for 1.
            QTRY_VERIFY_WITH_TIMEOUT(reader.sink.lengths.size() == (&r - reports) + 1, 5000);
        }
        // The lock is declared after the reader and so is released before the reader's destructor
        // joins the thread. The other way round, the thread could wait for this mutex while the
        // destructor waits for the thread.
        QMutexLocker lock(&reader.sink.mutex);
        QCOMPARE(reader.sink.lengths, (QList<qsizetype>{22, 21, 22}));
        QCOMPARE(reader.sink.samples.size(), 2);
        // 65536 / 65536 = 1 g and -65536 / 65536 = -1 g. The 21-byte report left no sample, so the
        // second one comes from the third report: 32768 / 65536 = 0.5 and -131072 / 65536 = -2.
        QCOMPARE(reader.sink.samples[0], (std::array<double, 3>{1.0, -1.0, 0.0}));
        QCOMPARE(reader.sink.samples[1], (std::array<double, 3>{0.0, 0.5, -2.0}));
    }

    void fastReportsAreReadInRoundsWithoutLoss()
    {
        // Exact report boundaries, as hidraw keeps them, faster than the reader looks: the
        // reader rests between rounds and must still deliver every report, in order.
        int sockets[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets), 0);
        // This constructor takes a descriptor to read from instead of searching for a device. The
        // test keeps the other end to write to.
        LinuxAccelerometer device(sockets[0]);
        QCOMPARE(device.open().status, AccelerometerDevice::OpenResult::Status::opened);
        constexpr int total = 3000;
        {
            // The inner scope stops the reader before the writing end is closed, so it does not
            // meet the end of the stream while it is still reading.
            Reader reader(device);
            // x carries the running number, so a lost or swapped report shows up as a wrong value
            // at its index. The socket blocks when it is full, which makes the writer wait instead
            // of dropping anything.
            for (int i = 0; i < total; ++i) {
                const QByteArray r = report(i, -i, 65536);
                QCOMPARE(::write(sockets[1], r.constData(), size_t(r.size())), ssize_t(r.size()));
            }
            QTRY_COMPARE(reader.sink.sampleCount(), total);
            QMutexLocker lock(&reader.sink.mutex);
            // Report i must be sample i. The parser divides by 65536, a power of two, so the
            // quotient is exact.
            for (int i = 0; i < total; ++i)
                QCOMPARE(reader.sink.samples[i][0], i / 65536.0);
        }
        ::close(sockets[1]);
    }

    // A hidraw node alone is not enough to be taken for the sensor: the report descriptor decides.
    // Each row must end in noDevice and not in a failed open, and that includes the descriptor
    // that breaks off early.
    void otherHidDevicesAreNotOpened_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::newRow("generic desktop mouse") << QByteArray("05010902A101C0");
        QTest::newRow("vendor page, other usage") << QByteArray("0600FF0901A101C0");
        QTest::newRow("usage only inside a nested collection")
            << QByteArray("0600FF0901A1010903A101C0C0");
        QTest::newRow("truncated") << QByteArray("0600FF0903A1");
    }
    void otherHidDevicesAreNotOpened()
    {
        QFETCH(QByteArray, descriptor);
        addHidraw(descriptor);
        LinuxAccelerometer device;
        const auto opened = device.open();
        QCOMPARE(opened.status, AccelerometerDevice::OpenResult::Status::noDevice);
    }

    void slapReachesEventsEndToEnd()
    {
        const QByteArray node = addHidraw(vendorDescriptor);
        AppConfig config;
        // Both values are read back in the start line checked below, 0.500000g and 0.500000s.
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
        // A second start() while running must be without effect: the same reader thread stays and
        // nothing is logged.
        QThread *reader = trigger.readerThread();
        log.clear();
        trigger.start();
        QCOMPARE(trigger.readerThread(), reader);
        QVERIFY(log.messages("MotionSensor").isEmpty());
        // The kernel keeps 15 characters of a thread name, which is exactly the length of this
        // text; a longer name would show up cut to it.
        QTRY_VERIFY(kernelThreadNames().contains("com.joltmate.hi"));

        // At rest (1 g on z) until the filter has settled, then a 3 g knock on x.
        while (trigger.sampleCount() < 101) {
            sendReport(node, report(0, 0, 65536));
            QTest::qWait(2);
        }
        // Resting reports must not count as a slap, even while the filter is still settling.
        QVERIFY(events.isEmpty());
        // Repeats the knock until an event arrives, at most 200 times about 5 ms apart. qWait also
        // runs the event loop, so an event posted from the reader thread can be delivered. Reports
        // still on their way after the first event fall into the 0.5 s cooldown, which is why
        // exactly one event is expected.
        for (int i = 0; i < 200 && events.isEmpty(); ++i) {
            sendReport(node, report(3 * 65536, 0, 65536));
            QTest::qWait(5);
        }
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].type, TriggerType::slap);
        QVERIFY(events[0].metadata.value("magnitude").toDouble() > 2.0);

        trigger.stop();
        QVERIFY(!trigger.isActive());
        // stop() must have given up the thread, not merely marked the trigger as inactive. A
        // further stop() is as silent as a further start().
        QVERIFY(!trigger.readerThread());
        log.clear();
        trigger.stop();
        QVERIFY(log.messages("MotionSensor").isEmpty());
    }

    void noDeviceLeavesTriggerInactive()
    {
        AppConfig config;
        MotionSensorTrigger trigger(&config, Platform::createAccelerometer());
        LogCapture log;
        // The hub is shared by the whole process, but a spy counts from its creation, so
        // notifications caused by earlier tests do not disturb the count.
        QSignalSpy notified(&NotificationHub::instance(),
                            &NotificationHub::motionSensorUnavailable);
        trigger.start();
        QVERIFY(!trigger.isActive());
        QStringList errors;
        // Picks out the critical lines whatever their category, so a second error from elsewhere
        // would break the count of one.
        for (const auto &line : log.lines())
            if (line.type == QtCriticalMsg)
                errors << line.message;
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith("No accelerometer HID device found."));
        QCOMPARE(notified.size(), 1);
        QVERIFY(notified[0][0].toString().startsWith("No accelerometer found"));
        QVERIFY(trigger.statusDescription().startsWith("No accelerometer found"));
    }

    void unreadableNodeTakesTheAccessPath()
    {
        const QByteArray node = addHidraw(vendorDescriptor);
        AppConfig config;
        MotionSensorTrigger trigger(&config, Platform::createAccelerometer());
        LogCapture log;
        QSignalSpy notified(&NotificationHub::instance(),
                            &NotificationHub::motionSensorUnavailable);
        {
            // start() runs inside this scope because checking and opening use the rights of the
            // calling thread. The results are examined after the scope, with the rights restored.
            Unreadable unreadable(node);
            // setfsuid() reports no error, so the switch has to be checked. An invalid id such as
            // -1 changes nothing, and the return value is the user in force: 65534 after the
            // switch, otherwise the normal user.
            QCOMPARE(int(setfsuid(-1)), unreadable.asRoot ? 65534 : int(geteuid()));
            trigger.start();
        }

        QVERIFY(!trigger.isActive());
        const QStringList lines = log.messages("MotionSensor");
        QVERIFY2(lines.size() == 3, qPrintable(lines.join('\n')));
        QCOMPARE(lines[0], "Accelerometer access status (0=granted,1=denied,2=unknown): 1");
        QVERIFY(lines[1].startsWith(
            "Accelerometer access NOT granted. Requested access (granted now: false)."));
        // -13 is -EACCES: the trigger still tries to open the device after the access check has
        // said no, and logs that failure too.
        QCOMPARE(lines[2], "Failed to open HID manager: -13. May need sudo or elevated "
                           "privileges.");
        // One notification comes from the access check and one from the failed open, in this
        // order.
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
        // (990 + 10) * 0.00980665 m/s² is one standard gravity. Scaling first and adding the
        // offset afterwards would give a far larger value.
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
            QMutexLocker lock(&reader.sink.mutex);
            const auto s = reader.sink.samples[0];
            // The offset applies to each axis. In the second row y is (-500 + 10) / 1000 = -0.49
            // g, and z is 0.01 g although its raw value is 0.
            const double extra = offset.isEmpty() ? 0.0 : 10.0;
            QVERIFY(qAbs(s[0] - 1.0) < 1e-9);
            QVERIFY(qAbs(s[1] - (-500 + extra) / 1000.0) < 1e-9);
            QVERIFY(qAbs(s[2] - extra / 1000.0) < 1e-9);
        }
        // A new value shows up at a later poll.
        umockdev_testbed_set_attribute(testbed, sys.toUtf8().constData(), "in_accel_z_raw", "2000");
        // The lambda takes the lock anew for each try and lets go in between, so the reader can
        // add samples. The tolerance covers both rows: with the offset z becomes (2000 + 10) /
        // 1000 = 2.01 g.
        QTRY_VERIFY([&] {
            QMutexLocker lock(&reader.sink.mutex);
            return qAbs(reader.sink.samples.last()[2] - 2.0) < 0.02;
        }());
    }

    // Describes a device whose kernel trigger is set, so its buffer can be used instead of
    // polling. z differs from x and y in byte order, width and shift, which shows that each
    // channel's type is read on its own.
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
        // A file that cannot be opened gives "?", so a missing attribute fails its comparison
        // instead of passing for an empty one.
        auto attribute = [&](const char *name) {
            QFile file(sys + "/" + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
        };
        LinuxAccelerometer device;
        const auto opened = device.open();
        QCOMPARE(opened.status, AccelerometerDevice::OpenResult::Status::opened);
        // open() itself switches on the axis and the buffer; both were 0 in the description above.
        QCOMPARE(attribute("buffer/enable"), "1");
        QCOMPARE(attribute("scan_elements/in_accel_z_en"), "1");
        {
            Reader reader(device);
            // x = 1000 (1 g), y = -500, z = -250 as a big-endian 12-bit value shifted by 4.
            QByteArray record(16, '\0');
            // The record has 16 bytes: three axes of 2 bytes, 2 bytes of padding, then the
            // timestamp at 8, left at zero. x and y have their low byte first: 1000 is 03E8 and is
            // stored as E8 03, -500 is FE0C and is stored as 0C FE.
            record[0] = char(1000 & 0xFF);
            record[1] = char(1000 >> 8);
            record[2] = char(quint16(-500) & 0xFF);
            record[3] = char(quint16(-500) >> 8);
            // -250 is FF06 in 16 bits; shifted by 4 and cut to 16 bits it is F060, stored high
            // byte first as F0 60. The reader has to shift it back to F06 and extend the sign from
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
        // The reader's destructor has closed the device by now, and closing turns off the buffer
        // that open() turned on.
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
        // A fresh number for each row, as the testbed cannot reuse the name of a removed node.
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
            // The 24 bytes are struct input_absinfo: value, minimum, maximum, fuzz, flat and
            // resolution, 4 bytes each with the low byte first. The maximum therefore sits at
            // offset 8 and the resolution at 20.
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
        // Matches the bitmap above: 07 announces axes 0 to 2, 03 leaves out axis 2, and an axis
        // that is not announced gets no entry here.
        for (int axis = 0; axis < (hasZ ? 3 : 2); ++axis)
            ioctls.write("EVIOCGABS(" + QByteArray::number(axis) + ") 0 " + absinfo(256) + "\n");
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
        // z is sent in both rows. Without an announced z axis it must be ignored, so the expected
        // value stays 0. With 256 units per g the others give 256 / 256 = 1, -128 / 256 = -0.5 and
        // 512 / 256 = 2; the closing SYN_REPORT ends the group of events.
        sendReport(node, event(EV_ABS, ABS_X, 256) + event(EV_ABS, ABS_Y, -128) +
                             event(EV_ABS, ABS_Z, 512) + event(EV_SYN, SYN_REPORT, 0));
        QTRY_VERIFY(reader.sink.sampleCount() >= 1);
        QMutexLocker lock(&reader.sink.mutex);
        QCOMPARE(reader.sink.samples[0], (std::array<double, 3>{1.0, -0.5, hasZ ? 2.0 : 0.0}));
    }

    // Each row describes one or more devices and what open() must make of them. Rows for devices
    // that must be passed over expect noDevice; rows that expect another status than opened carry
    // no sample, as the test returns before reading.
    void realDevices_data()
    {
        using namespace RealAccelerometers;
        using S = AccelerometerDevice::OpenResult::Status;
        QTest::addColumn<QByteArray>("fixture");
        QTest::addColumn<QByteArray>("ioctls");
        // Takes the read permission away while the device is checked and opened. The node's name
        // comes from the ioctl script, so a row that sets this needs one.
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<int>("status");
        // Compared as a beginning, so a row may stop before the end of the text. The test also
        // takes the path of the node to write to from here, which is why the path must be
        // complete.
        QTest::addColumn<QByteArray>("description"); // what the start line names
        QTest::addColumn<QByteArray>("events");      // written to the evdev node, if any
        QTest::addColumn<QList<double>>("sample");   // the first one read, in g
        // Changes a copy of a fixture. The check for the old text matters: if a fixture were
        // reworded, the replacement would do nothing and the row would quietly test an unchanged
        // device.
        auto with = [](QByteArray text, const QByteArray &from, const QByteArray &to) {
            if (!text.contains(from))
                qFatal("fixture has no %s", from.constData());
            return text.replace(from, to);
        };
        const QByteArray rest[3] = {"0", "0", "1044"};
        // The raw value times the scale gives m/s²: 1044 * 0.009582 = 10.0036, and divided by
        // 9.80665 that is about 1.02 g.
        const double restG = 1044 * 0.009582 / 9.80665;
        const QByteArray knock =
            inputEvent(EV_ABS, ABS_X, 1000) + inputEvent(EV_SYN, SYN_REPORT, 0);

        // Milli-g and no accelerometer property; z is read from the value at open.
        QTest::newRow("lis3lv02d (HP)")
            << lis3lv02d(60) << lis3lv02dIoctls(60) << false << int(S::opened)
            << QByteArray("evdev (/dev/input/event60)") << knock << QList<double>{1.0, 0.0, 1.0};
        // The device is found but refused, so the result is openFailed with the reason, not
        // noDevice.
        QTest::newRow("lis3lv02d, node not readable yet")
            << lis3lv02d(61) << lis3lv02dIoctls(61) << true << int(S::openFailed)
            << QByteArray("evdev device /dev/input/event61 cannot be opened: Permission denied")
            << QByteArray() << QList<double>();
        // A controller has a motion sensor of its own, but it is not part of the computer and must
        // not be picked, even with nothing else there.
        QTest::newRow("DualSense on USB, nothing else")
            << dualSenseUsb(62) << controllerIoctls(62, 8192) << false << int(S::noDevice)
            << QByteArray("No accelerometer found") << QByteArray() << QList<double>();
        QTest::newRow("Joy-Con over Bluetooth (uhid), nothing else")
            << joyConBluetooth(63) << controllerIoctls(63, 4096) << false << int(S::noDevice)
            << QByteArray("No accelerometer found") << QByteArray() << QList<double>();
        // Both devices are present and the ioctl script belongs to event65, so the sample also
        // proves that the controller did not win.
        QTest::newRow("controller beside the built-in sensor")
            << dualSenseUsb(64) + lis3lv02d(65) << lis3lv02dIoctls(65) << false << int(S::opened)
            << QByteArray("evdev (/dev/input/event65)") << knock << QList<double>{1.0, 0.0, 1.0};
        // The same descriptor that is accepted in the first hidraw test. Here the device hangs
        // below a USB device, and that alone makes it noDevice.
        QTest::newRow("hidraw accelerometer collection on USB")
            << QByteArray("P: /devices/pci0000:00/0000:00:14.0/usb1/1-66\nE: SUBSYSTEM=usb\n"
                          "E: DEVTYPE=usb_device\n\n"
                          "P: /devices/pci0000:00/0000:00:14.0/usb1/1-66/1-66:1.0/"
                          "0003:05AC:8104.0066\nE: SUBSYSTEM=hid\n"
                          "H: report_descriptor=" +
                          vendorDescriptor +
                          "\n\n"
                          "P: /devices/pci0000:00/0000:00:14.0/usb1/1-66/1-66:1.0/"
                          "0003:05AC:8104.0066/hidraw/hidraw66\nN: hidraw66\n"
                          "E: DEVNAME=/dev/hidraw66\nE: SUBSYSTEM=hidraw\n\n")
            << QByteArray() << false << int(S::noDevice) << QByteArray("No accelerometer found")
            << QByteArray() << QList<double>();
        // Two sensors whose difference is the hinge angle: one is read, named in the line.
        QTest::newRow("convertible, BOSC0200 pair labelled")
            << iio(bosc0200(0), 70, "bmc150_accel", {"0", "-1044", "0"}, bmc150Scale,
                   "A: label=accel-display\n") +
                   iio(bosc0200(1), 71, "bmc150_accel", rest, bmc150Scale, "A: label=accel-base\n")
            << QByteArray() << false << int(S::opened)
            << "iio (/sys" + bosc0200(1) +
                   "/iio:device71, the base sensor of 2 accelerometers, "
                   "polling at 100 Hz)"
            << QByteArray() << QList<double>{0.0, 0.0, restG};
        // The two sensors get different readings, 1 g on -y for the lid and on z for the base, so
        // the sample tells which of them was read. Here the place is named by the location
        // attribute instead of a label.
        QTest::newRow("convertible, cros-ec lid and base")
            << iio(crosEc(72), 72, "cros-ec-accel", {"0", "-1044", "0"}, bmc150Scale,
                   "A: location=lid\n") +
                   iio(crosEc(73), 73, "cros-ec-accel", rest, bmc150Scale, "A: location=base\n")
            << QByteArray() << false << int(S::opened)
            << "iio (/sys" + crosEc(73) +
                   "/iio:device73, the base sensor of 2 accelerometers, "
                   "polling at 100 Hz)"
            << QByteArray() << QList<double>{0.0, 0.0, restG};
        // The other sensor has no place named, so the one known to be the display is read: its y
        // of -1044 gives -restG.
        QTest::newRow("convertible, only the display located by hwdb")
            << iio(bosc0200(4), 74, "bmc150_accel", rest, bmc150Scale) +
                   iio(bosc0200(5), 75, "bmc150_accel", {"0", "-1044", "0"}, bmc150Scale,
                       "E: ACCEL_LOCATION=display\n")
            << QByteArray() << false << int(S::opened)
            << "iio (/sys" + bosc0200(5) +
                   "/iio:device75, the display sensor of 2 "
                   "accelerometers, polling at 100 Hz)"
            << QByteArray() << QList<double>{0.0, -restG, 0.0};
        // iio-sensor-proxy runs the buffer: read the attributes where the driver allows it,
        // and leave the buffer alone.
        QTest::newRow("iio-sensor-proxy running, attributes readable")
            << with(iio(bosc0200(6), 76, "accel_3d", rest, bmc150Scale), "buffer/enable=0",
                    "buffer/enable=1")
            << QByteArray() << false << int(S::opened)
            << "iio (/sys" + bosc0200(6) +
                   "/iio:device76, polling at 100 Hz: its buffer is in "
                   "use by another program, such as iio-sensor-proxy)"
            << QByteArray() << QList<double>{0.0, 0.0, restG};
        // st_accel answers EBUSY to raw reads while the buffer runs; a testbed cannot make a
        // read fail so, and a raw attribute that cannot be read at all stands in.
        QTest::newRow("iio-sensor-proxy running, driver refuses raw reads")
            << with(with(iio(bosc0200(7), 77, "lis3dh_accel", rest, bmc150Scale), "buffer/enable=0",
                         "buffer/enable=1"),
                    "A: in_accel_x_raw=0", "A: in_accel_x_raw/busy=0")
            << QByteArray() << false << int(S::inUse)
            << "iio device /sys" + bosc0200(7) +
                   "/iio:device77 cannot be opened: The "
                   "accelerometer is in use by iio-sensor-proxy"
            << QByteArray() << QList<double>();
        // Text that parses but is unusable must be refused as well: 1e308 is finite, yet 1044 *
        // 1e308 overflows a double. Zero, negative numbers and a number followed by a unit are
        // refused too.
        for (const char *scale : {"inf", "nan", "1e308", "0", "-0.009582", "0.0098 m/s^2"}) {
            static int n = 80;
            QTest::addRow("scale %s refused", scale)
                << iio(bosc0200(n), n, "bmc150_accel", rest, scale) << QByteArray() << false
                << int(S::openFailed)
                << QString("iio device /sys%1/iio:device%2 cannot be opened: its scale "
                           "(in_accel_scale %3) does not give values in g")
                       .arg(QString(bosc0200(n)))
                       .arg(n)
                       .arg(scale)
                       .toUtf8()
                << QByteArray() << QList<double>();
            // n is static and so keeps its value from one pass to the next; the six rows get the
            // devices 80 to 85.
            ++n;
        }
        // As the kernel's drivers build them: Chromebooks, sensor hubs on any bus, combined
        // sensors with their buffers, sensors slower than the poll.
        const QByteArray flat[3] = {"0", "0", "8192"};
        const QByteArray lidOpen[3] = {"-42", "-7698", "2801"};
        // 8192 * 0.0011971 = 9.80664 m/s², so the flat base reads almost exactly 1 g on z. The
        // lid's values are clearly different and would show if it had been chosen.
        const double crosEcG = 8192 * 0.001197100 / 9.80665;
        // The warning first, where the trigger card's one line shows it.
        const QByteArray slow = "iio, the sensor updates at ";
        QTest::newRow("Chromebook, cros-ec base and lid (label, plain scale)")
            << crosEcAccel(0, 100, "lid", lidOpen) + crosEcAccel(1, 101, "base", flat) +
                   crosEcLidAngle(102)
            << QByteArray() << false << int(S::opened)
            << slow + "12.5 Hz: short slaps may be missed (/sys" + crosEc(1) +
                   "/iio:device101, the base sensor of 2 accelerometers, polling at 12.5 Hz, as "
                   "often as the sensor updates; it can be set faster: echo 100 | sudo tee /sys" +
                   crosEc(1) + "/iio:device101/sampling_frequency)"
            << QByteArray() << QList<double>{0.0, 0.0, crosEcG};
        // The last argument asks for the older form of the fixture. The expected text ends at the
        // rate, so whatever follows it is left open.
        QTest::newRow("Chromebook before Linux 6.0 (location attribute)")
            << crosEcAccel(2, 103, "lid", lidOpen, true) + crosEcAccel(3, 104, "base", flat, true)
            << QByteArray() << false << int(S::opened)
            << slow + "12.5 Hz: short slaps may be missed (/sys" + crosEc(3) +
                   "/iio:device104, the base sensor of 2 accelerometers, polling at 12.5 Hz"
            << QByteArray() << QList<double>{0.0, 0.0, crosEcG};
        // The writable attributes of a testbed let the buffer be set up as root would. A
        // hid-sensor value is 32 bits of which the report's 16 are real: the kernel copies
        // 4 bytes from the report (accel_3d_capture_sample()), so the upper half holds the
        // next field.
        auto hid16 = [](qint16 low, qint16 next) {
            // The value goes into the low half and its neighbour into the upper one: hid16(0,
            // -1000) is FC180000 and is stored as 00 00 18 FC. A reader that took all 32 bits
            // would get a huge number where 0 is meant.
            return le(quint32(quint16(low)) | quint32(quint16(next)) << 16, 4);
        };
        const QByteArray restHid[3] = {"0", "0", "-1000"};
        // A tenth of the counts goes with ten times the scale: -100 * 0.0980665 and -1000 *
        // 0.00980665 are both -9.80665 m/s², which is -1 g.
        const QByteArray restHidCoarse[3] = {"0", "0", "-100"};
        // The record is three values of 4 bytes, 4 bytes of padding so that the timestamp starts
        // at a multiple of 8, and the timestamp. The frequency of 0 says nothing about the rate,
        // so the description holds no warning about slow updates.
        QTest::newRow("Lenovo Yoga 900: ITE sensor hub on internal USB")
            << iteYoga900HubDevices(10) + hidSensorAccel(iteYoga900Hub(10), 2, 110, "0.009806650",
                                                         "le:s16/32>>0", "0.000000", restHid)
            << QByteArray() << false << int(S::opened)
            << "iio (/sys" + iteYoga900Hub(10) +
                   "/HID-SENSOR-200073.2.auto/iio:device110, buffered)"
            << hid16(0, 0) + hid16(0, -1000) + hid16(-1000, 0) + le(0, 4) + le(12345678, 8)
            << QList<double>{0.0, 0.0, -1.0};
        // Buffered reading is no faster than the sensor, so the warning appears here too. The
        // suggested command names in_accel_sampling_frequency, the attribute that this driver
        // offers.
        QTest::newRow("Intel ISH sensor hub (HID bus 001F), reporting at 10 Hz")
            << ishHubDevices(11) + hidSensorAccel(ishHub(11), 5, 111, "0.098066500", "le:s16/32>>0",
                                                  "10.000000", restHidCoarse)
            << QByteArray() << false << int(S::opened)
            << slow + "10 Hz: short slaps may be missed (/sys" + ishHub(11) +
                   "/HID-SENSOR-200073.5.auto/iio:device111, buffered; it can be set faster: echo "
                   "100 | sudo tee /sys" +
                   ishHub(11) +
                   "/HID-SENSOR-200073.5.auto/iio:device111/in_accel_sampling_frequency)"
            << hid16(0, 0) + hid16(0, -100) + hid16(-100, 0) + le(0, 4) + le(12345678, 8)
            << QList<double>{0.0, 0.0, -1.0};
        // The type says that all 32 bits are real here, so the values are written with le() at
        // full width and have no neighbour in their upper half.
        QTest::newRow("AMD Sensor Fusion Hub (HID bus 0020)")
            << amdSfhHubDevices(12) + hidSensorAccel(amdSfhHub(12), 1, 112, "0.098066500",
                                                     "le:s32/32>>0", "12.500000", restHidCoarse)
            << QByteArray() << false << int(S::opened)
            << slow + "12.5 Hz: short slaps may be missed (/sys" + amdSfhHub(12) +
                   "/HID-SENSOR-200073.1.auto/iio:device112, buffered"
            << le(0, 4) + le(0, 4) + le(quint32(-100), 4) + le(0, 4) + le(12345678, 8)
            << QList<double>{0.0, 0.0, -1.0};
        // Gyroscope before accelerometer in the record, then the timestamp at 16.
        const QByteArray bmiRest[3] = {"0", "0", "16384"};
        // The gyroscope's -1, 0, 1 come first and the accelerometer's 0, 0, 16384 start at byte 6.
        // If the reader did not count the gyroscope channels that are left on, it would return
        // those small numbers. Four bytes of padding bring the timestamp to 16.
        const QByteArray bmiRecord = le(quint16(-1), 2) + le(0, 2) + le(1, 2) + le(0, 2) +
                                     le(0, 2) + le(16384, 2) + le(0, 4) + le(987654321, 8);
        QTest::newRow("bmi160 accel+gyro, gyroscope channels left on")
            << bmi160(120, true, false, bmiRest) << QByteArray() << false << int(S::opened)
            << QByteArray("iio (/sys/devices/pci0000:00/0000:00:15.1/i2c_designware.1/i2c-1/"
                          "i2c-BMI0160:00/iio:device120, buffered, the sensor updates at 100 Hz)")
            << bmiRecord << QList<double>{0.0, 0.0, 16384 * 0.000598 / 9.80665};
        // A running buffer alone does not mean that the device is taken: this one can be opened,
        // so its records are read. realDevices() checks at its end that the buffer is still on.
        QTest::newRow("bmi160 buffer left running by another reader, device free")
            << bmi160(121, true, true, bmiRest) << QByteArray() << false << int(S::opened)
            << QByteArray("iio (/sys/devices/pci0000:00/0000:00:15.1/i2c_designware.1/i2c-1/"
                          "i2c-BMI0160:01/iio:device121, buffered, the sensor updates at 100 Hz)")
            << bmiRecord << QList<double>{0.0, 0.0, 16384 * 0.000598 / 9.80665};
        QTest::newRow("DualSense over Bluetooth, nothing else")
            << dualSenseBluetooth(67) << controllerIoctls(67, 8192) << false << int(S::noDevice)
            << QByteArray("No accelerometer found") << QByteArray() << QList<double>();
        // Being on USB does not rule a sensor out by itself: the hub's accelerometer is taken
        // while the controller beside it is passed over.
        QTest::newRow("DualSense over USB beside an ITE hub on USB")
            << dualSenseUsb(68) + iteYoga900HubDevices(13) +
                   hidSensorAccel(iteYoga900Hub(13), 3, 113, "0.009806650", "le:s16/32>>0",
                                  "0.000000", restHid)
            << QByteArray() << false << int(S::opened)
            << "iio (/sys" + iteYoga900Hub(13) +
                   "/HID-SENSOR-200073.3.auto/iio:device113, buffered)"
            << hid16(0, 0) + hid16(0, -1000) + hid16(-1000, 0) + le(0, 4) + le(12345678, 8)
            << QList<double>{0.0, 0.0, -1.0};
        // The scale may be given per axis; without one the values have no unit.
        QTest::newRow("scale per axis (in_accel_x_scale ...)")
            << with(iio(bosc0200(8), 86, "bmc150_accel", {"1044", "522", "0"}, bmc150Scale),
                    "A: in_accel_scale=0.009582\n",
                    "A: in_accel_x_scale=0.009582\nA: in_accel_y_scale=0.019164\n"
                    "A: in_accel_z_scale=0.009582\n")
            << QByteArray() << false << int(S::opened)
            << "iio (/sys" + bosc0200(8) + "/iio:device86, polling at 100 Hz)" << QByteArray()
            << QList<double>{restG, restG, 0.0};
        // A sensor faster than the poll is no reason to warn, so the line begins with the path and
        // the rate of 250 Hz is merely mentioned. The poll stays at 100 Hz.
        QTest::newRow("faster than the poll, polled at 100 Hz")
            << with(iio(bosc0200(10), 88, "bmc150_accel", rest, bmc150Scale),
                    "A: sampling_frequency=100.000000", "A: in_accel_sampling_frequency=250.000000")
            << QByteArray() << false << int(S::opened)
            << "iio (/sys" + bosc0200(10) +
                   "/iio:device88, polling at 100 Hz; the sensor updates at 250 Hz)"
            << QByteArray() << QList<double>{0.0, 0.0, restG};
        // Replacing the line by nothing removes the attribute. Guessing a scale would give samples
        // that are not in g, so the open has to fail.
        QTest::newRow("no scale at all refused")
            << with(iio(bosc0200(9), 87, "bmc150_accel", rest, bmc150Scale),
                    "A: in_accel_scale=0.009582\n", "")
            << QByteArray() << false << int(S::openFailed)
            << "iio device /sys" + bosc0200(9) +
                   "/iio:device87 cannot be opened: it has no scale (in_accel_x_scale, "
                   "in_accel_scale or scale)"
            << QByteArray() << QList<double>();
        // Two axes, polled; the scale those sensors read at.
        QTest::newRow("ThinkPad HDAPS")
            << hdaps << QByteArray() << false << int(S::opened)
            << QByteArray(
                   "position (/sys/devices/platform/hdaps/position, hdaps, polling at 100 Hz)")
            << QByteArray() << QList<double>{409 / 102.4, 528 / 102.4, 0.0};
        // These counts are 1/256 g: -4 / 256 = -0.015625 and 12 / 256 = 0.046875.
        QTest::newRow("applesmc")
            << applesmc << QByteArray() << false << int(S::opened)
            << QByteArray("position (/sys/devices/platform/applesmc.768/position, applesmc, "
                          "polling at 100 Hz)")
            << QByteArray() << QList<double>{-4 / 256.0, 12 / 256.0, 1.0};
    }
    // Runs one row: add the devices, check access and open, compare the description and status,
    // then read the first sample where a device was opened.
    void realDevices()
    {
        QFETCH(QByteArray, fixture);
        QFETCH(QByteArray, ioctls);
        QFETCH(bool, unreadable);
        QFETCH(int, status);
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, events);
        QFETCH(QList<double>, sample);
        addFixture(fixture);
        if (!ioctls.isEmpty())
            loadIoctls(ioctls);

        LinuxAccelerometer device;
        AccelerometerDevice::OpenResult opened;
        {
            // Optional, so that just the rows that ask for it lose access. It is destroyed at the
            // end of this scope, before the checks and the reading.
            std::optional<Unreadable> denied;
            if (unreadable)
                denied.emplace(ioctls.mid(5, ioctls.indexOf('\n') - 5));
            QCOMPARE(device.checkAccess(), unreadable ? AccelerometerDevice::Access::denied
                                                      : AccelerometerDevice::Access::granted);
            opened = device.open();
        }
        // Checked before the status because its failure message prints the whole description,
        // which tells more than two differing numbers.
        QVERIFY2(opened.description.toUtf8().startsWith(description),
                 qPrintable(opened.description));
        QCOMPARE(int(opened.status), status);
        if (status == int(AccelerometerDevice::OpenResult::Status::inUse))
            QCOMPARE(opened.errorCode, -EBUSY);
        // Nothing to read in these rows, and a Reader needs an opened device.
        if (status != int(AccelerometerDevice::OpenResult::Status::opened))
            return;
        QCOMPARE(opened.deviceCount, 1);

        // An IIO device is named by its folder, then how it is read.
        const QString sysPath =
            QString(description).mid(description.indexOf("(/sys") + 1).section(',', 0, 0);
        {
            Reader reader(device);
            // Polled devices deliver a sample by themselves; a buffer or an evdev node needs
            // something written first. sysPath starts after the bracket before /sys and ends at
            // the next comma, so commas earlier in the line, as in the warning about slow sensors,
            // do no harm.
            if (!events.isEmpty()) {
                // Reports go to the evdev node, buffer records to the IIO character device.
                const QByteArray node =
                    description.startsWith("iio")
                        ? "/dev/" + sysPath.section('/', -1).toUtf8()
                        : "/dev/input/" + QString(description).section('/', 3).chopped(1).toUtf8();
                // For "iio (/sys/.../iio:device110, buffered)" the node is /dev/iio:device110, the
                // last part of the path. For "evdev (/dev/input/event60)" the part after the third
                // slash is "event60)", and chopped(1) takes the bracket off.
                sendReport(node, events);
            }
            QTRY_VERIFY(reader.sink.sampleCount() >= 1);
            QMutexLocker lock(&reader.sink.mutex);
            const auto s = reader.sink.samples[0];
            for (int axis = 0; axis < 3; ++axis)
                QVERIFY2(qAbs(s[axis] - sample[axis]) < 1e-9,
                         qPrintable(QString("axis %1: %2").arg(axis).arg(s[axis])));
        }
        // A buffer another program left running stays running.
        if (fixture.contains("A: buffer/enable=1\n")) {
            QFile enable(sysPath + "/buffer/enable");
            QVERIFY(enable.open(QIODevice::ReadOnly));
            QCOMPARE(enable.readAll().trimmed(), "1");
        }
    }

    void bufferHeldByAnotherProgramIsLeftAlone()
    {
        using namespace RealAccelerometers;
        const QByteArray rest[3] = {"0", "0", "1044"};
        QByteArray text = iio(bosc0200(9), 79, "accel_3d", rest, bmc150Scale);
        addFixture(text.replace("buffer/enable=0", "buffer/enable=1"));
        {
            // The scope ends both the reader and the device before the attributes are looked at,
            // so that changes made on closing would be seen too.
            LinuxAccelerometer device;
            QCOMPARE(device.open().status, AccelerometerDevice::OpenResult::Status::opened);
            Reader reader(device);
            QTRY_VERIFY(reader.sink.sampleCount() >= 1);
        }
        QFile enable("/sys" + bosc0200(9) + "/iio:device79/buffer/enable");
        QVERIFY(enable.open(QIODevice::ReadOnly));
        QCOMPARE(enable.readAll().trimmed(), "1");
        // The axis was off in the fixture and must still be off: setting up channels would disturb
        // the program that owns the buffer.
        QFile enabledAxis("/sys" + bosc0200(9) + "/iio:device79/scan_elements/in_accel_x_en");
        QVERIFY(enabledAxis.open(QIODevice::ReadOnly));
        QCOMPARE(enabledAxis.readAll().trimmed(), "0");
    }

    void scanElementTypes_data()
    {
        // As iio_show_fixed_type() (drivers/iio/industrialio-buffer.c) prints them.
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("storageBytes");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("bmi160 / cros-ec")
            << QByteArray("le:s16/16>>0") << true << 2 << 16 << 0 << 1 << false;
        // Storage and meaning differ: 16 valid bits in a field of 32, so 4 bytes are taken from
        // the record but the sign sits in bit 15.
        QTest::newRow("hid-sensor 16-bit field")
            << QByteArray("le:s16/32>>0") << true << 4 << 16 << 0 << 1 << false;
        QTest::newRow("st_accel 12-bit")
            << QByteArray("be:s12/16>>4") << true << 2 << 12 << 4 << 1 << true;
        QTest::newRow("quaternion, repeated")
            << QByteArray("le:s32/32X4>>0") << true << 4 << 32 << 0 << 4 << false;
        QTest::newRow("timestamp")
            << QByteArray("le:s64/64>>0") << true << 8 << 64 << 0 << 1 << false;
        // 17 bits cannot come out of 16, and the row after it has a storage of 12 bits, which is
        // no whole number of bytes. Both must be refused before a width is used for reading.
        QTest::newRow("more bits than storage")
            << QByteArray("le:s17/16>>0") << false << 0 << 0 << 0 << 0 << false;
        QTest::newRow("odd storage")
            << QByteArray("le:s12/12>>0") << false << 0 << 0 << 0 << 0 << false;
        QTest::newRow("unknown endianness")
            << QByteArray("xe:s16/16>>0") << false << 0 << 0 << 0 << 0 << false;
        QTest::newRow("truncated") << QByteArray("le:s16/16") << false << 0 << 0 << 0 << 0 << false;
    }
    void scanElementTypes()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, valid);
        IioAccelerometer::ScanChannel c;
        QCOMPARE(IioAccelerometer::parseScanType(type, &c), valid);
        // The values of the channel count only when the parser accepted the text, so the zeros in
        // the refused rows are mere fillers.
        if (!valid)
            return;
        QFETCH(int, storageBytes);
        QFETCH(int, bits);
        QFETCH(int, shift);
        QFETCH(int, repeat);
        QFETCH(bool, bigEndian);
        QCOMPARE(c.storageBytes, storageBytes);
        QCOMPARE(c.bits, bits);
        QCOMPARE(c.shift, shift);
        QCOMPARE(c.repeat, repeat);
        QCOMPARE(c.bigEndian, bigEndian);
    }

    void iioPollsNoFasterThanTheSensorUpdates()
    {
        // A Chromebook's EC updates its sensors at 12.5 Hz: reading its memory more often
        // reads the same values again.
        using namespace RealAccelerometers;
        const QByteArray flat[3] = {"0", "0", "8192"};
        addFixture(crosEcAccel(5, 105, "base", flat));
        LinuxAccelerometer device;
        QCOMPARE(device.open().status, AccelerometerDevice::OpenResult::Status::opened);
        Reader reader(device);
        QTRY_VERIFY(reader.sink.sampleCount() >= 1);
        // Counting starts after the first sample, so the time the thread needs to get going is
        // left out.
        const qsizetype first = reader.sink.sampleCount();
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(800);
        // Divides by the time that really passed, since qWait() may take longer than asked. At
        // 12.5 Hz about 10 samples arrive in 800 ms; polling at 100 Hz would bring about 80 and
        // break the upper bound.
        const double rate = (reader.sink.sampleCount() - first) * 1000.0 / timer.elapsed();
        // Loose bounds: a loaded machine may lag, but never run far ahead.
        QVERIFY2(rate > 3 && rate < 20, qPrintable(QString::number(rate)));
    }

    void iioPollsAtAHundredHertz()
    {
        addIio("0", "0", "1000", "0.009806650");
        LinuxAccelerometer device;
        QCOMPARE(device.open().status, AccelerometerDevice::OpenResult::Status::opened);
        Reader reader(device);
        QTRY_VERIFY(reader.sink.sampleCount() >= 1);
        const qsizetype first = reader.sink.sampleCount();
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(300);
        // About 30 samples are due in 300 ms, a rate of 100. A reader that polled without resting
        // would go far beyond 115.
        const double rate = (reader.sink.sampleCount() - first) * 1000.0 / timer.elapsed();
        // Loose bounds: a loaded machine may lag, but never run far ahead.
        QVERIFY2(rate > 20 && rate < 115, qPrintable(QString::number(rate)));
    }
};

// Written out instead of using a QTEST macro, because the testbed has to be created before the
// application object and released after the last test.
int main(int argc, char **argv)
{
    // The testbed must exist before any thread starts.
    if (!qgetenv("LD_PRELOAD").contains("umockdev-preload")) {
        // Without the preloaded library, file access would go to the machine's real /dev and /sys
        // instead of the testbed, so the program ends with an error before any test runs.
        fprintf(stderr, "not under umockdev-wrapper: install the Debian package umockdev and "
                        "run through the test rig\n");
        return 1;
    }
    testbed = newTestbed();
    QCoreApplication app(argc, argv);
    LinuxAccelerometerTest test;
    const int result = QTest::qExec(&test, argc, argv);
    g_object_unref(testbed);
    return result;
}

#include "tst_LinuxAccelerometer.moc"
