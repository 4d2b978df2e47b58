#include "support/Testbed.h"

#include "Platform/Platform.h"
#include "RawUevent.h"
#include "Triggers/USBTrigger.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeDeviceRegistry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Created in main(), before Qt starts any thread.
UMockdevTestbed *testbed = nullptr;

struct Recorder {
    QList<TriggerEvent> received;
    Subscription subscription;
    explicit Recorder(USBTrigger &trigger)
        : subscription(trigger.eventStream().subscribe(
              &trigger, [this](const TriggerEvent &e) { received << e; }))
    {}
    QList<TriggerType> types() const
    {
        QList<TriggerType> result;
        for (const auto &e : received)
            result << e.type;
        return result;
    }
};

QStringList usbEventLines(const LogCapture &log)
{
    return log.messages(QStringLiteral("USBTrigger")).filter(QStringLiteral("USB event: "));
}

const QList<TriggerType> connect1{TriggerType::usbConnect};
const QList<TriggerType> disconnect1{TriggerType::usbDisconnect};

} // namespace

// The trigger's own logic, over a registry that fails or delivers on command.
class USBTriggerLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identityAndInitialState()
    {
        USBTrigger trigger(std::make_shared<FakeDeviceRegistry>());
        QCOMPARE(trigger.id(), "usbMonitor");
        QCOMPARE(trigger.name(), "USB Monitor");
        QVERIFY(!trigger.isActive());
        QCOMPARE(trigger.eventFilter(), USBEventFilter::connectOnly);
        QCOMPARE(trigger.property("eventFilter").value<USBEventFilter>(),
                 USBEventFilter::connectOnly);
    }

    void startFailures_data()
    {
        QTest::addColumn<int>("failingStep");
        QTest::addColumn<bool>("active");
        QTest::newRow("port") << 0 << false;
        QTest::newRow("match") << 1 << false;
        QTest::newRow("enable") << 2 << true;
    }

    void startFailures()
    {
        QFETCH(int, failingStep);
        QFETCH(bool, active);
        auto registry = std::make_shared<FakeDeviceRegistry>();
        const QString text = QStringLiteral("Failed at step %1: -5").arg(failingStep);
        (failingStep == 0   ? registry->createFailure
         : failingStep == 1 ? registry->matchFailure
                            : registry->enableFailure) = text;
        USBTrigger trigger(registry);
        LogCapture log;
        trigger.start();

        QCOMPARE(trigger.isActive(), active);
        QCOMPARE(trigger.statusDescription(), text);
        const auto lines = log.lines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first().type, QtCriticalMsg);
        QCOMPARE(lines.first().message, text);
        QCOMPARE(lines.size(), active ? 2 : 1);
        if (active)
            QCOMPARE(lines.last().message, "USBTrigger started — filter: connectOnly");
        // An inactive trigger keeps no port; a failed one can be started again.
        QCOMPARE(registry->livePorts, active ? 1 : 0);
        trigger.start();
        QCOMPARE(registry->portsCreated, active ? 1 : 2);
    }

    void startAndStopAreIdempotentAndRenewThePort()
    {
        auto registry = std::make_shared<FakeDeviceRegistry>();
        USBTrigger trigger(registry);
        QSignalSpy activeSpy(&trigger, &TriggerSource::isActiveChanged);
        LogCapture log;
        trigger.stop();
        QVERIFY(log.lines().isEmpty());

        trigger.start();
        QCOMPARE(log.messages("USBTrigger"),
                 QStringList{"USBTrigger started — filter: connectOnly"});
        QCOMPARE(trigger.statusDescription(), "Watching USB devices through the fake registry.");
        log.clear();
        trigger.start();
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(registry->portsCreated, 1);

        trigger.stop();
        QCOMPARE(log.messages("USBTrigger"), QStringList{"USBTrigger stopped."});
        QCOMPARE(registry->livePorts, 0);
        log.clear();
        trigger.stop();
        QVERIFY(log.lines().isEmpty());

        trigger.start();
        QCOMPARE(registry->portsCreated, 2);
        QCOMPARE(registry->livePorts, 1);
        QCOMPARE(activeSpy.size(), 3);
    }

    void oneNotificationPublishesEachKindOnceInArrivalOrder_data()
    {
        QTest::addColumn<std::vector<DeviceChange>>("changes");
        QTest::addColumn<QList<TriggerType>>("expected");
        using C = DeviceChange;
        using T = TriggerType;
        QTest::newRow("adds") << std::vector{C::added, C::added, C::added} << connect1;
        QTest::newRow("removes") << std::vector{C::removed, C::removed} << disconnect1;
        QTest::newRow("add first")
            << std::vector{C::other, C::added, C::removed, C::added, C::removed}
            << QList{T::usbConnect, T::usbDisconnect};
        QTest::newRow("remove first")
            << std::vector{C::removed, C::added} << QList{T::usbDisconnect, T::usbConnect};
        QTest::newRow("others only") << std::vector{C::other, C::other} << QList<T>{};
        QTest::newRow("empty") << std::vector<C>{} << QList<T>{};
    }

    void oneNotificationPublishesEachKindOnceInArrivalOrder()
    {
        QFETCH(std::vector<DeviceChange>, changes);
        QFETCH(QList<TriggerType>, expected);
        auto registry = std::make_shared<FakeDeviceRegistry>();
        USBTrigger trigger(registry);
        trigger.setEventFilter(USBEventFilter::both);
        Recorder recorder(trigger);
        trigger.start();

        registry->current->deliver(changes);
        // Published on a later turn of the loop, not inside the notification.
        QVERIFY(recorder.received.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(recorder.types(), expected);
        for (const auto &e : recorder.received) {
            QVERIFY(e.metadata.isEmpty());
            QVERIFY(qAbs(e.timestamp.msecsTo(QDateTime::currentDateTimeUtc())) < 5000);
        }
    }

    void filterIsReadWhenTheJobRuns()
    {
        auto registry = std::make_shared<FakeDeviceRegistry>();
        USBTrigger trigger(registry);
        QSignalSpy filterSpy(&trigger, &USBTrigger::eventFilterChanged);
        Recorder recorder(trigger);
        LogCapture log;
        trigger.start();

        registry->current->deliver({DeviceChange::added, DeviceChange::removed});
        QCoreApplication::processEvents();
        QCOMPARE(recorder.types(), connect1);
        QCOMPARE(usbEventLines(log), QStringList{"USB event: usbConnect"});

        QVERIFY(trigger.setProperty("eventFilter",
                                    QVariant::fromValue(USBEventFilter::disconnectOnly)));
        trigger.setEventFilter(USBEventFilter::disconnectOnly); // unchanged: no signal
        QCOMPARE(filterSpy.size(), 1);
        registry->current->deliver({DeviceChange::added, DeviceChange::removed});
        QCoreApplication::processEvents();
        QCOMPARE(recorder.types(), (QList{TriggerType::usbConnect, TriggerType::usbDisconnect}));
        QCOMPARE(usbEventLines(log).size(), 2);
    }

    void destroyedTriggerPublishesNothing()
    {
        auto registry = std::make_shared<FakeDeviceRegistry>();
        auto trigger = std::make_unique<USBTrigger>(registry);
        trigger->start();
        LogCapture log;
        registry->current->deliver({DeviceChange::added});
        trigger.reset();
        QCoreApplication::processEvents();
        QVERIFY(usbEventLines(log).isEmpty());
        QCOMPARE(registry->livePorts, 0);
    }

    void missingRegistryFailsCleanly()
    {
        USBTrigger trigger(nullptr);
        LogCapture log;
        trigger.start();
        QVERIFY(!trigger.isActive());
        QCOMPARE(log.messages("USBTrigger"),
                 QStringList{"Failed to create device notification port."});
    }
};

// The trigger over the real udev monitor, fed by umockdev's uevents.
class USBTriggerTest : public QObject {
    Q_OBJECT

    int m_serial = 0;

    QString addDevice(const char *subsystem, const char *devtype, const char *parent = nullptr)
    {
        const QByteArray name = QByteArray("dev") + QByteArray::number(++m_serial);
        gchar *path = devtype ? umockdev_testbed_add_device(testbed, subsystem, name.constData(),
                                                            parent, "idVendor", "1d6b", nullptr,
                                                            "DEVTYPE", devtype, nullptr)
                              : umockdev_testbed_add_device(testbed, subsystem, name.constData(),
                                                            parent, nullptr, nullptr);
        const QString result = QString::fromUtf8(path);
        g_free(path);
        return result;
    }
    QString addUSBDevice() { return addDevice("usb", "usb_device"); }

    void removeDevice(const QString &syspath)
    {
        const QByteArray path = syspath.toUtf8();
        umockdev_testbed_uevent(testbed, path.constData(), "remove");
        umockdev_testbed_remove_device(testbed, path.constData());
    }

    static std::shared_ptr<USBTrigger> makeTrigger(USBEventFilter filter)
    {
        auto trigger = std::make_shared<USBTrigger>(Platform::createDeviceRegistry());
        trigger->setEventFilter(filter);
        return trigger;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(umockdev_in_mock_environment(),
                 "run under umockdev-wrapper (Debian packages umockdev, libumockdev0)");
    }

    void connectOnlyPublishesPlugInOnly()
    {
        auto trigger = makeTrigger(USBEventFilter::connectOnly);
        Recorder recorder(*trigger);
        LogCapture log;
        trigger->start();
        QVERIFY(trigger->statusDescription().contains("udev monitor"));

        const QString device = addUSBDevice();
        QTRY_COMPARE(recorder.types(), connect1);
        QVERIFY(recorder.received.first().metadata.isEmpty());
        QCOMPARE(usbEventLines(log), QStringList{"USB event: usbConnect"});

        // The later plug-in proves the removal before it was read and dropped.
        removeDevice(device);
        addUSBDevice();
        QTRY_COMPARE(recorder.received.size(), 2);
        QCOMPARE(recorder.types(), (QList{TriggerType::usbConnect, TriggerType::usbConnect}));
        QCOMPARE(usbEventLines(log).size(), 2);
        QVERIFY(!usbEventLines(log).contains("USB event: usbDisconnect"));
    }

    void bothPublishesPlugAndRemovalInOrder()
    {
        auto trigger = makeTrigger(USBEventFilter::both);
        Recorder recorder(*trigger);
        trigger->start();
        const QString device = addUSBDevice();
        QTRY_COMPARE(recorder.types(), connect1);
        removeDevice(device);
        QTRY_COMPARE(recorder.types(),
                     (QList{TriggerType::usbConnect, TriggerType::usbDisconnect}));
    }

    void burstBeforeTheLoopRunsYieldsOneEventPerKind()
    {
        auto trigger = makeTrigger(USBEventFilter::both);
        Recorder recorder(*trigger);
        trigger->start();
        const QString old = addUSBDevice();
        QTRY_COMPARE(recorder.types(), connect1);
        recorder.received.clear();

        // Well below the ~10 datagrams the socket queues unread.
        removeDevice(old);
        QString last;
        for (int i = 0; i < 5; ++i)
            last = addUSBDevice();
        QTRY_COMPARE(recorder.received.size(), 2);
        // A later removal of its own shows that nothing else of the burst was left behind.
        removeDevice(last);
        QTRY_COMPARE(recorder.received.size(), 3);
        QCOMPARE(recorder.types(), (QList{TriggerType::usbDisconnect, TriggerType::usbConnect,
                                          TriggerType::usbDisconnect}));
    }

    void otherDeviceTypesYieldNothing()
    {
        auto trigger = makeTrigger(USBEventFilter::both);
        Recorder recorder(*trigger);
        trigger->start();
        const QString hub = addUSBDevice();
        QTRY_COMPARE(recorder.types(), connect1);
        recorder.received.clear();

        const QString interface = addDevice("usb", "usb_interface", hub.toUtf8().constData());
        addDevice("input", nullptr, interface.toUtf8().constData());
        addDevice("usb", nullptr); // no device type at all
        umockdev_testbed_uevent(testbed, interface.toUtf8().constData(), "remove");
        // Only the hub's removal may come through.
        removeDevice(hub);
        QTRY_COMPARE(recorder.types(), disconnect1);
    }

    void presentAtStartOrAttachedWhileStoppedYieldNothing()
    {
        auto trigger = makeTrigger(USBEventFilter::both);
        Recorder recorder(*trigger);
        const QString present = addUSBDevice();
        trigger->start();
        LogCapture log;
        trigger->start(); // second start: nothing new, nothing logged
        QVERIFY(log.lines().isEmpty());
        QCoreApplication::processEvents();

        trigger->stop();
        const QString whileStopped = addUSBDevice();
        removeDevice(present);
        trigger->start();
        QCoreApplication::processEvents();
        // The one removal after the restart must be all there is.
        removeDevice(whileStopped);
        QTRY_COMPARE(recorder.types(), disconnect1);
    }

    void filterChangeAppliesToTheNextNotification()
    {
        auto trigger = makeTrigger(USBEventFilter::connectOnly);
        Recorder recorder(*trigger);
        trigger->start();
        const QString a = addUSBDevice();
        QTRY_COMPARE(recorder.types(), connect1);

        trigger->setEventFilter(USBEventFilter::disconnectOnly);
        const QString b = addUSBDevice();
        removeDevice(a);
        QTRY_COMPARE(recorder.received.size(), 2);
        QCOMPARE(recorder.types(), (QList{TriggerType::usbConnect, TriggerType::usbDisconnect}));

        trigger->setEventFilter(USBEventFilter::both);
        removeDevice(b);
        addUSBDevice();
        QTRY_COMPARE(recorder.received.size(), 4);
    }

    void badInputNeverCrashes()
    {
        auto trigger = makeTrigger(USBEventFilter::both);
        Recorder recorder(*trigger);
        LogCapture log;
        trigger->start();
        const QString device = addUSBDevice();
        QTRY_COMPARE(recorder.types(), connect1);
        // A well-formed datagram of our own gets through, so the malformed ones below
        // reach libudev too.
        QCOMPARE(RawUevent::send(RawUevent::usbDevice("remove", 800)), 1);
        QTRY_COMPARE(recorder.received.size(), 2);
        recorder.received.clear();

        // Each of these would pass for an "add" if it were taken at face value.
        using RawUevent::message;
        using RawUevent::properties;
        const QList<QByteArray> junk{
            message(
                properties({"ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_device", "SEQNUM=901"})),
            message(properties(
                {"ACTION=add", "DEVPATH=/devices/x", "SUBSYSTEM=usb", "DEVTYPE=usb_device"})),
            message(properties({"ACTION=add"})),
            message(properties({"ACTION=add"}), "usb", "usb_device", 4000), // past the end
            message(QByteArray("ACTION=add-without-nul")),
            "add@/devices/x",
            QByteArray(),
            RawUevent::usbDevice("frobnicate", 902),
        };
        // In two bursts, so one drain meets several bad datagrams in a row while the socket
        // stays below its queue limit.
        for (qsizetype i = 0; i < junk.size(); ++i) {
            QCOMPARE(RawUevent::send(junk[i]), 1);
            if (i == junk.size() / 2)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const QByteArray path = device.toUtf8();
        umockdev_testbed_uevent(testbed, path.constData(), "frobnicate");
        umockdev_testbed_uevent(testbed, path.constData(), "bind");
        umockdev_testbed_uevent(testbed, path.constData(), "change");
        removeDevice(device);
        QTRY_COMPARE(recorder.types(), disconnect1);
        QVERIFY(!log.messages("UdevMonitor").isEmpty());

        // Gone from sysfs before its uevent is read.
        const QString vanishing = addUSBDevice();
        umockdev_testbed_remove_device(testbed, vanishing.toUtf8().constData());
        QTRY_COMPARE(recorder.types(),
                     (QList{TriggerType::usbDisconnect, TriggerType::usbConnect}));
        QVERIFY(trigger->isActive());
    }
};

int main(int argc, char **argv)
{
    testbed = newTestbed();
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        USBTriggerLogicTest logic;
        status |= QTest::qExec(&logic, argc, argv);
    }
    {
        USBTriggerTest real;
        status |= QTest::qExec(&real, argc, argv);
    }
    g_object_unref(testbed);
    return status;
}

#include "tst_USBTrigger.moc"
