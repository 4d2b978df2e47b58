/*
 * Tests USBTrigger twice: its own logic over a fake registry that fails or delivers on command,
 * then the whole path from mocked uevents through the real udev monitor. In most tests a Rig ties
 * registry, fake clock, trigger and Recorder together. Changes go from the registry's port to the
 * trigger, which publishes a plug-in soon and holds a removal for a settling window, and the
 * Recorder collects what comes out. Time passes only when a test advances the clock, so a test
 * first makes sure a change has been read and then moves time on. The mocked device tree is shared
 * by the real-monitor tests, which therefore give their bare fixtures fresh names.
 */
#include "support/Testbed.h"

#include "Core/TriggerSettings.h"
#include "FakeSettlingClock.h"
#include "Platform/Platform.h"
#include "RawUevent.h"
#include "RealUSBDevices.h"
#include "Triggers/USBTrigger.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeDeviceRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Created in main(), before Qt starts any thread.
UMockdevTestbed *testbed = nullptr;

// Keeps each published event in arrival order. The callback holds this object's address, so a
// Recorder has to stay where it was built. Members are destroyed in reverse order, so the
// subscription goes before the list its callback writes to.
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
    // "usbConnect Yubico.com Yubikey 4/5 OTP+U2F+CCID [1050:0407/9876543]"
    QStringList described() const
    {
        // One string per event, with every device of a merged event listed in its order. A device
        // without a serial number still gets the slash, as in "[046d:c52b/]", so a lost serial
        // shows up in a comparison.
        QStringList result;
        for (const auto &e : received) {
            QStringList ids;
            for (const USBDevice &d : USBEventDevices::fromMetadata(e.metadata))
                ids << d.ids() + '/' + d.serial;
            // Passing all three values to one arg() call replaces the placeholders in a single
            // pass, so a percent sign in a device name is not taken for another placeholder.
            result << QStringLiteral("%1 %2 [%3]")
                          .arg(rawValue(e.type), e.metadata.value("name"), ids.join(", "));
        }
        return result;
    }
};

// Tests use multiples and offsets of this value rather than fixed milliseconds where the exact
// edge of the window matters.
constexpr qint64 window = PlugSettler::settlingWindowMs;

// The real registry, counting the plug-ins and removals its ports have handed over, so a
// test knows a uevent was read before it moves the clock on.
class CountingRegistry : public DeviceRegistry {
public:
    // Wraps the real port and passes every call on, so the trigger runs its normal path while the
    // records are counted on their way through.
    class Port : public DeviceNotificationPort {
    public:
        // The count belongs to the registry and is only borrowed here, so the registry has to
        // outlive its ports. Rig ensures this by declaring the registry before the trigger.
        Port(std::unique_ptr<DeviceNotificationPort> inner, int *count)
            : m_inner(std::move(inner)), m_count(count)
        {
            // The trigger only knows the wrapper, so the inner port's signal is passed on as the
            // wrapper's own. Without this link the trigger would never be told to fetch changes.
            connect(m_inner.get(), &DeviceNotificationPort::changesPending, this,
                    &DeviceNotificationPort::changesPending);
        }
        std::optional<QString> matchUSBDevices() override { return m_inner->matchUSBDevices(); }
        std::optional<QString> enableNotifications() override
        {
            return m_inner->enableNotifications();
        }
        std::vector<DeviceChangeRecord> takePendingChanges() override
        {
            // Taking the records empties the inner port, so they are taken once, counted and
            // handed on whole, in their order.
            auto changes = m_inner->takePendingChanges();
            // The comparison adds 1 or 0: the records other, added, removed raise the count by 2.
            // Uevents that are neither a plug-in nor a removal must not disturb the totals the
            // tests wait for.
            for (const auto &c : changes)
                *m_count += c.change != DeviceChange::other;
            return changes;
        }
        QString description() const override { return m_inner->description(); }

    private:
        std::unique_ptr<DeviceNotificationPort> m_inner;
        int *m_count;
    };

    std::unique_ptr<DeviceNotificationPort> createNotificationPort(QString *failure) override
    {
        // A null inner port is passed on as null with the failure text untouched, so a failed
        // creation looks to the trigger just as it would without the counting.
        auto inner = m_real->createNotificationPort(failure);
        return inner ? std::make_unique<Port>(std::move(inner), &changes) : nullptr;
    }
    std::vector<USBDeviceInfo> attachedUSBDevices() const override
    {
        return m_real->attachedUSBDevices();
    }

    // Runs on across ports and is not reset by a stop or restart, so the tests wait for the total
    // since the rig was built.
    int changes = 0;

private:
    std::shared_ptr<DeviceRegistry> m_real = Platform::createDeviceRegistry();
};

// A trigger over a registry and a clock the test holds.
template <typename Registry> struct Rig {
    // The order of these members matters: the trigger is built from the registry and the clock,
    // and the recorder from the trigger. Destruction runs backwards, so the recorder stops
    // listening before the trigger goes.
    std::shared_ptr<Registry> registry = std::make_shared<Registry>();
    std::shared_ptr<FakeSettlingClock> clock = std::make_shared<FakeSettlingClock>();
    USBTrigger trigger{registry, nullptr, clock};
    Recorder recorder{trigger};

    // A rig lets both kinds of event through unless told otherwise, while a bare trigger starts
    // with connectOnly.
    explicit Rig(USBEventFilter filter = USBEventFilter::both) { trigger.setEventFilter(filter); }
    // Past every window, and the queued publications run.
    void settle()
    {
        // Work already queued runs before the clock moves, so that a window it opens is covered by
        // the jump. The other way round, that window would open after the jump and still be
        // running when the test compares. The last turn runs what the jump has queued.
        QCoreApplication::processEvents();
        clock->advance(10 * window);
        QCoreApplication::processEvents();
    }
};

// Keeps only the lines written for published events and leaves out the started and stopped lines
// of the same category.
QStringList usbEventLines(const LogCapture &log)
{
    return log.messages(QStringLiteral("USBTrigger")).filter(QStringLiteral("USB event: "));
}

// Whole lists rather than single types, so comparing with them also checks that exactly one event
// came out.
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
        // Read once more through the meta-object system, which fails if the property or its enum
        // type is not registered.
        QCOMPARE(trigger.property("eventFilter").value<USBEventFilter>(),
                 USBEventFilter::connectOnly);
    }

    void startFailures_data()
    {
        // The step that fails: 0 is creating the port, 1 is setting the match and 2 is enabling
        // notifications. Only the last leaves the trigger active, as start() carries on after it.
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
        // The conditional below yields the chosen member itself, so the assignment sets exactly
        // one failure. With failingStep 1, matchFailure gets "Failed at step 1: -5" and the other
        // two stay as they were.
        const QString text = QStringLiteral("Failed at step %1: -5").arg(failingStep);
        (failingStep == 0   ? registry->createFailure
         : failingStep == 1 ? registry->matchFailure
                            : registry->enableFailure) = text;
        USBTrigger trigger(registry);
        LogCapture log;
        trigger.start();

        QCOMPARE(trigger.isActive(), active);
        // Even when the trigger is active after a failed enable, the status shows the failure and
        // not the usual watching text.
        QCOMPARE(trigger.statusDescription(), text);
        const auto lines = log.lines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first().type, QtCriticalMsg);
        QCOMPARE(lines.first().message, text);
        // The failure comes first in each row. The "enable" row has a second line because the
        // trigger still reports that it started.
        QCOMPARE(lines.size(), active ? 2 : 1);
        if (active)
            QCOMPARE(lines.last().message, "USBTrigger started — filter: connectOnly");
        // An inactive trigger keeps no port; a failed one can be started again.
        QCOMPARE(registry->livePorts, active ? 1 : 0);
        // Starting an active trigger does nothing, so the count stays at 1. An inactive one tries
        // again and reaches 2, and since the "port" row expects 2 as well, the fake counts
        // attempts and not only ports that came to exist.
        trigger.start();
        QCOMPARE(registry->portsCreated, active ? 1 : 2);
    }

    void startAndStopAreIdempotentAndRenewThePort()
    {
        auto registry = std::make_shared<FakeDeviceRegistry>();
        USBTrigger trigger(registry);
        QSignalSpy activeSpy(&trigger, &TriggerSource::isActiveChanged);
        LogCapture log;
        // Stopping a trigger that was never started has to be silent, and it must not count as a
        // change of state below.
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
        // Stopping gives up the port, so the next start has to create a new one, which the count
        // of 2 below confirms.
        QCOMPARE(registry->livePorts, 0);
        log.clear();
        trigger.stop();
        QVERIFY(log.lines().isEmpty());

        trigger.start();
        QCOMPARE(registry->portsCreated, 2);
        QCOMPARE(registry->livePorts, 1);
        // Six calls but three changes of state: on, off, on. The repeated start and the two stops
        // without effect emit no signal.
        QCOMPARE(activeSpy.size(), 3);
    }

    // One readiness of the port, each change a device of its own: one plug and one removal
    // at most. A plug-in goes out on the next turn of the loop, a removal one window later.
    void oneNotificationPublishesEachKindOnce_data()
    {
        // Each row gives the changes in one delivery, the events after one turn of the loop, and
        // the events once the window has passed. The last list includes the earlier events.
        QTest::addColumn<std::vector<DeviceChange>>("changes");
        QTest::addColumn<QList<TriggerType>>("atOnce");
        QTest::addColumn<QList<TriggerType>>("settled");
        using C = DeviceChange;
        using T = TriggerType;
        // Three plug-ins in one delivery give one connect, and because nothing is held back, both
        // lists are the same.
        QTest::newRow("adds") << std::vector{C::added, C::added, C::added} << connect1 << connect1;
        QTest::newRow("removes") << std::vector{C::removed, C::removed} << QList<T>{}
                                 << disconnect1;
        QTest::newRow("add first")
            << std::vector{C::other, C::added, C::removed, C::added, C::removed} << connect1
            << QList{T::usbConnect, T::usbDisconnect};
        QTest::newRow("remove first") << std::vector{C::removed, C::added} << connect1
                                      << QList{T::usbConnect, T::usbDisconnect};
        QTest::newRow("others only") << std::vector{C::other, C::other} << QList<T>{} << QList<T>{};
        QTest::newRow("empty") << std::vector<C>{} << QList<T>{} << QList<T>{};
    }

    void oneNotificationPublishesEachKindOnce()
    {
        QFETCH(std::vector<DeviceChange>, changes);
        QFETCH(QList<TriggerType>, atOnce);
        QFETCH(QList<TriggerType>, settled);
        Rig<FakeDeviceRegistry> rig;
        rig.trigger.start();

        // All changes of the row arrive under one notification. In the "remove first" row the
        // removal is read first but waits for its window, so the connect still comes out ahead of
        // it.
        rig.registry->current->deliver(changes);
        // Published on a later turn of the loop, not inside the notification.
        QVERIFY(rig.recorder.received.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(rig.recorder.types(), atOnce);
        // These two steps pin the edge: one millisecond short of the window the removal is still
        // held, and at the full window it is out.
        rig.clock->advance(window - 1);
        QCOMPARE(rig.recorder.types(), atOnce);
        rig.clock->advance(1);
        QCOMPARE(rig.recorder.types(), settled);
        rig.settle();
        QCOMPARE(rig.recorder.types(), settled);
        // Once everything has settled the trigger leaves no alarm on the clock, so an idle trigger
        // is not woken again.
        QVERIFY(!rig.clock->alarm());
        for (const auto &e : rig.recorder.received) {
            QCOMPARE(e.metadata.value("vendorId"), "1234");
            // An event for one device carries the gadget's name and one for two devices carries
            // the count. The anchored pattern would reject "3 devices".
            QVERIFY(e.metadata.value("name").contains(QRegularExpression("^(Gadget|2 devices)")));
            // Event times are checked against the wall clock and not the fake one, with five
            // seconds of slack either way for a slow machine.
            QVERIFY(qAbs(e.timestamp.msecsTo(QDateTime::currentDateTimeUtc())) < 5000);
        }
    }

    void filterIsReadWhenTheEventGoesOut()
    {
        Rig<FakeDeviceRegistry> rig(USBEventFilter::connectOnly);
        QSignalSpy filterSpy(&rig.trigger, &USBTrigger::eventFilterChanged);
        LogCapture log;
        rig.trigger.start();

        rig.registry->current->deliver({DeviceChange::added, DeviceChange::removed});
        rig.settle();
        QCOMPARE(rig.recorder.types(), connect1);
        // A removal stopped by the filter leaves no event line either, so the log matches what
        // subscribers received.
        QCOMPARE(usbEventLines(log), QStringList{"USB event: usbConnect"});

        QVERIFY(rig.trigger.setProperty("eventFilter",
                                        QVariant::fromValue(USBEventFilter::disconnectOnly)));
        rig.trigger.setEventFilter(USBEventFilter::disconnectOnly); // unchanged: no signal
        // Two calls but one signal: the property write changes the value, and the setter call
        // after it finds the same value already in place.
        QCOMPARE(filterSpy.size(), 1);
        // With disconnectOnly in force, the plug-in of this pair is dropped on the next turn, and
        // the short switch to both does not bring it back. Only the removal, still in its window,
        // is judged by the last filter set.
        rig.registry->current->deliver({DeviceChange::added, DeviceChange::removed});
        QCoreApplication::processEvents();
        // A removal already waiting when the filter changes goes by the new filter.
        rig.trigger.setEventFilter(USBEventFilter::both);
        rig.trigger.setEventFilter(USBEventFilter::disconnectOnly);
        rig.settle();
        QCOMPARE(rig.recorder.types(),
                 (QList{TriggerType::usbConnect, TriggerType::usbDisconnect}));
        QCOMPARE(usbEventLines(log).size(), 2);
    }

    // A removal's uevent carries little: the name comes from what its plug-in (or the
    // start) recorded, else from the removal's own properties.
    void removalNamesTheDeviceItTook()
    {
        Rig<FakeDeviceRegistry> rig;
        // The values are set by position, so a change in the field order of USBDeviceInfo has to
        // be followed here. The last four strings are two pairs of maker and product, and the
        // expected name "SanDisk Corp. Ultra" is built from the first pair, not from the padded
        // second one.
        const USBDeviceInfo present{"/devices/pci0000:00/0000:00:14.0/usb1/1-3",
                                    "1-3",
                                    "0781",
                                    "5581",
                                    "4C530001230818115393",
                                    "00",
                                    "SanDisk Corp.",
                                    "Ultra",
                                    " USB",
                                    " SanDisk 3.2Gen1"};
        // Has to be set before start(), because that is when the trigger records the devices
        // already attached. The second removal below depends on that record for its name.
        rig.registry->attached = {present};
        rig.trigger.start();
        const USBDeviceInfo key{"/devices/pci0000:00/0000:00:14.0/usb1/1-2",
                                "1-2",
                                "1050",
                                "0407",
                                "9876543",
                                "00",
                                "Yubico.com",
                                "Yubikey 4/5 OTP+U2F+CCID",
                                "Yubico",
                                "YubiKey OTP+FIDO+CCID"};
        auto &port = *rig.registry->current;
        // Every delivery is settled before the next. Otherwise the removals could merge into one
        // event, or the key's removal could meet its own plug-in.
        port.deliverRecords({{DeviceChange::added, key}});
        rig.settle();
        USBDeviceInfo removal; // only the path, as a sparse remove uevent would have it
        // The path is all that links this removal to what was recorded, and the ids, serial and
        // name in the expected line all come from that record.
        removal.path = key.path;
        port.deliverRecords({{DeviceChange::removed, removal}});
        rig.settle();
        removal.path = present.path;
        port.deliverRecords({{DeviceChange::removed, removal}});
        rig.settle();
        USBDeviceInfo unknown; // never seen: what PRODUCT=1050/407/543 says
        unknown.path = "/devices/pci0000:00/0000:00:14.0/usb1/1-5";
        unknown.port = "1-5";
        unknown.vendorId = "1050";
        // The three-digit id is padded to four in the result. With no name known, the ids stand in
        // for it, and the missing serial leaves the bare slash: "1050:0407 [1050:0407/]".
        unknown.productId = "407";
        port.deliverRecords({{DeviceChange::removed, unknown}});
        rig.settle();
        QCOMPARE(rig.recorder.described(),
                 (QStringList{
                     "usbConnect Yubico.com Yubikey 4/5 OTP+U2F+CCID [1050:0407/9876543]",
                     "usbDisconnect Yubico.com Yubikey 4/5 OTP+U2F+CCID [1050:0407/9876543]",
                     "usbDisconnect SanDisk Corp. Ultra [0781:5581/4C530001230818115393]",
                     "usbDisconnect 1050:0407 [1050:0407/]",
                 }));
    }

    // A device a rule asks for gets its event whatever the filter, and inside a merged plug.
    void ruleDevicesPassTheFilterAndTheMerge()
    {
        Rig<FakeDeviceRegistry> rig(USBEventFilter::connectOnly);
        rig.trigger.setRuleMatcher(
            [](TriggerType, const USBDevice &d) { return d.productId == "0002"; });
        rig.trigger.start();
        auto &port = *rig.registry->current;
        // Gadget 1 opens the plug and is published for it, gadget 2 gets an event of its own
        // through the rule, and gadget 3, with no rule, is absorbed. That makes two events from
        // three plug-ins.
        port.deliver({DeviceChange::added, DeviceChange::added, DeviceChange::added});
        rig.settle();
        QCOMPARE(rig.recorder.described(), (QStringList{"usbConnect Gadget 1 [1234:0001/]",
                                                        "usbConnect Gadget 2 [1234:0002/]"}));
        rig.recorder.received.clear();
        port.deliver({DeviceChange::removed, DeviceChange::removed}); // gadgets 4 and 5
        // Neither way out is open here: the filter lets only connects through, and the rule asks
        // for product 0002.
        rig.settle();
        QVERIFY(rig.recorder.received.isEmpty());
        // The matcher can be replaced while the trigger runs. It is also given the event type, so
        // a rule can ask for removals alone.
        rig.trigger.setRuleMatcher([](TriggerType type, const USBDevice &d) {
            return type == TriggerType::usbDisconnect && d.productId == "0007";
        });
        // Only 0007 matches, but one match is enough to carry the whole merged removal past the
        // connectOnly filter, with both devices listed.
        port.deliver({DeviceChange::removed, DeviceChange::removed}); // 6 and 7: one removal
        rig.settle();
        QCOMPARE(rig.recorder.described(),
                 QStringList{"usbDisconnect 2 devices [1234:0006/, 1234:0007/]"});
    }

    void destroyedTriggerPublishesNothing()
    {
        auto registry = std::make_shared<FakeDeviceRegistry>();
        auto trigger = std::make_unique<USBTrigger>(registry);
        trigger->start();
        LogCapture log;
        // The delivery only queues the publication. The trigger is destroyed before the loop
        // turns, so the queued work must go with it and not run on a dead object.
        registry->current->deliver({DeviceChange::added});
        trigger.reset();
        QCoreApplication::processEvents();
        QVERIFY(usbEventLines(log).isEmpty());
        // The test still holds the registry, so this shows that the trigger's destruction alone
        // releases the port, without a call to stop().
        QCOMPARE(registry->livePorts, 0);
    }

    void missingRegistryFailsCleanly()
    {
        // A null registry is treated like a port that could not be created: one message, and the
        // trigger stays inactive.
        USBTrigger trigger(nullptr);
        LogCapture log;
        trigger.start();
        QVERIFY(!trigger.isActive());
        QCOMPARE(log.messages("USBTrigger"),
                 QStringList{"Failed to create device notification port."});
    }
};

// The trigger over the real udev monitor, fed by umockdev's uevents, on a clock the test
// moves.
class USBTriggerTest : public QObject {
    Q_OBJECT

    int m_serial = 0;
    using RealRig = Rig<CountingRegistry>;

    // A device of its own port, as a bare fixture: a receiver without hardware-database
    // names.
    QString addDevice(const char *subsystem, const char *devtype, const char *parent = nullptr)
    {
        // The counter runs on through all tests of this class, giving dev1, dev2 and so on. Some
        // tests leave devices behind in the shared testbed, and a reused name would collide with
        // them.
        const QByteArray name = QByteArray("dev") + QByteArray::number(++m_serial);
        // The variable arguments are two lists, first sysfs attributes and then uevent properties,
        // each ended by a null pointer. A null devtype would end the second list right after its
        // key, so a device without a type takes the other call, where both lists are empty. Adding
        // the device also sends its "add" uevent.
        gchar *path = devtype ? umockdev_testbed_add_device(
                                    testbed, subsystem, name.constData(), parent, "idVendor",
                                    "046d", "idProduct", "c52b", "manufacturer", "Logitech",
                                    "product", "USB Receiver", nullptr, "DEVTYPE", devtype, nullptr)
                              : umockdev_testbed_add_device(testbed, subsystem, name.constData(),
                                                            parent, nullptr, nullptr);
        const QString result = QString::fromUtf8(path);
        // The path is a GLib allocation owned by the caller, freed once it has been copied into
        // the QString.
        g_free(path);
        return result;
    }
    QString addUSBDevice() { return addDevice("usb", "usb_device"); }

    void removeDevice(const QString &syspath)
    {
        const QByteArray path = syspath.toUtf8();
        // Removing a device from the testbed sends no uevent, so the "remove" is sent by hand, and
        // first, while the device's sysfs entry is still there to take its properties from.
        umockdev_testbed_uevent(testbed, path.constData(), "remove");
        umockdev_testbed_remove_device(testbed, path.constData());
    }

    static void plug(RealRig &rig, const RealUSBDevices::Device &device)
    {
        // The count is taken before the device is added, so the wait below looks for exactly one
        // more change.
        const int seen = rig.registry->changes;
        GError *error = nullptr;
        QVERIFY2(
            umockdev_testbed_add_from_string(testbed, RealUSBDevices::describe(device), &error),
            error ? error->message : "");
        // Waiting turns the event loop in real time while the fake clock stands still, so a slow
        // machine does not stretch the gaps written in a script.
        QTRY_COMPARE(rig.registry->changes, seen + 1);
    }
    static void unplug(RealRig &rig, const RealUSBDevices::Device &device)
    {
        const int seen = rig.registry->changes;
        // The fixtures give paths without the sysfs mount point, while the testbed expects them
        // with it.
        const QByteArray path = "/sys" + device.path;
        umockdev_testbed_uevent(testbed, path.constData(), "remove");
        umockdev_testbed_remove_device(testbed, path.constData());
        QTRY_COMPARE(rig.registry->changes, seen + 1);
    }

    static void waitForChanges(RealRig &rig, int count)
    {
        // Waits for the total since the rig was built, not for a number of new changes. A failed
        // check leaves only this helper and marks the test as failed, while the calling test
        // function runs on.
        QTRY_COMPARE(rig.registry->changes, count);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this slot before the others and skips them if it fails. Outside the wrapper
        // the mocked tree would not be seen, so no later test would mean anything.
        QVERIFY2(umockdev_in_mock_environment(),
                 "run under umockdev-wrapper (Debian packages umockdev, libumockdev0)");
        // The laptop's own controller, there before anything starts.
        for (const auto &hub : {RealUSBDevices::rootHub(RealUSBDevices::laptopController, 1, false),
                                RealUSBDevices::rootHub(RealUSBDevices::laptopController, 2, true)})
            QVERIFY(
                umockdev_testbed_add_from_string(testbed, RealUSBDevices::describe(hub), nullptr));
    }

    // Each real layout, plugged and unplugged: exactly these events.
    void realTrees_data()
    {
        using namespace RealUSBDevices;
        QTest::addColumn<QList<Device>>("devices");
        // Steps: "+n" plugs devices[n], "-n" unplugs it, "@ms" moves the clock on.
        QTest::addColumn<QStringList>("script");
        // The events in the form Recorder::described() gives them, in order of publication.
        QTest::addColumn<QStringList>("expected");
        // What each event runs under the rules "lock when key 9876543 is removed" and "run
        // the script when the SanDisk drive is plugged in", the USB mapping playing a sound.
        QTest::addColumn<QStringList>("actions");
        const QString key = "Yubico.com Yubikey 4/5 OTP+U2F+CCID";
        // The rule for this key covers removals only, so plugging it in falls to the general
        // mapping and plays a sound, while pulling it out locks the screen.
        QTest::newRow("security key")
            << QList{yubiKey("1-2", "9876543", 5)} << QStringList{"+0", "@3000", "-0", "@3000"}
            << QStringList{"usbConnect " + key + " [1050:0407/9876543]",
                           "usbDisconnect " + key + " [1050:0407/9876543]"}
            << QStringList{"playSound", "lockScreen"};
        // The keys differ only in serial number and port. The rule names 9876543, so that key's
        // removal locks and the removal of 9876544 plays a sound.
        QTest::newRow("two identical keys")
            << QList{yubiKey("1-2", "9876543", 6), yubiKey("1-3", "9876544", 7)}
            << QStringList{"+0", "@3000", "+1", "@3000", "-0", "@3000", "-1", "@3000"}
            << QStringList{"usbConnect " + key + " [1050:0407/9876543]",
                           "usbConnect " + key + " [1050:0407/9876544]",
                           "usbDisconnect " + key + " [1050:0407/9876543]",
                           "usbDisconnect " + key + " [1050:0407/9876544]"}
            << QStringList{"playSound", "playSound", "lockScreen", "playSound"};
        // The USB 2 half arrives first, its SuperSpeed twin 20 ms later, the drive behind the
        // SuperSpeed half after the hub's port debounce; removals go children first
        // (usb_disconnect in drivers/usb/core/hub.c).
        const QList<Device> hub{
            vl817Usb2(8), vl817SuperSpeed(2),
            sanDiskUltra(laptopController + "/usb2/2-1/2-1.2", "4C530001230818115393", 2, 3)};
        // Both halves of the hub come and go without an event of their own, so the drive is
        // reported alone. Its rule covers plug-ins only, which is why the removal falls back to
        // the sound.
        QTest::newRow("USB 3 hub with a drive")
            << hub
            << QStringList{"+0", "@20", "+1", "@300", "+2", "@3000", "-2", "-1", "-0", "@3000"}
            << QStringList{"usbConnect SanDisk Corp. Ultra [0781:5581/4C530001230818115393]",
                           "usbDisconnect SanDisk Corp. Ultra [0781:5581/4C530001230818115393]"}
            << QStringList{"runShellScript", "playSound"};
        // Uses the same list but never plugs in entry 2, the drive. With only the hub's two halves
        // there is nothing to report in either direction.
        QTest::newRow("USB 3 hub alone")
            << hub << QStringList{"+0", "@20", "+1", "@3000", "-1", "-0", "@3000"} << QStringList{}
            << QStringList{};
        // A dock's uevents spread over 1.8 s, never a window apart; its removal is one
        // cascade, leaves first.
        const QString dock = "usbConnect 3 devices [0bda:8153/001000001, 0d8c:0014/, 046d:c52b/]";
        // Seven devices come and go, and each event lists three of them: in plug order on the way
        // in and reversed on the way out, following the order of the script.
        QTest::newRow("Thunderbolt dock")
            << dockPlugOrder()
            << QStringList{"+0", "@300", "+1", "@300", "+2", "@300",  "+3", "@300",
                           "+4", "@300", "+5", "@300", "+6", "@3000", "-6", "-5",
                           "-4", "-3",   "-2", "-1",   "-0", "@3000"}
            << QStringList{dock,
                           "usbDisconnect 3 devices [046d:c52b/, 0d8c:0014/, 0bda:8153/001000001]"}
            << QStringList{"playSound", "playSound"};
        // The key plugged into the dock: one plug, one removal, and the removal, which takes
        // the key with the dock, still locks.
        QList<Device> dockWithKey = dockPlugOrder();
        // The helper describes the key on a laptop port. Path and bus number are moved together so
        // that it sits below the dock's hub 3-1 on bus 3, as entry 7 of the list.
        Device keyInDock = yubiKey("1-2", "9876543", 5);
        keyInDock.path = dockController + "/usb3/3-1/3-1.4";
        keyInDock.busnum = 3;
        dockWithKey << keyInDock;
        // One event covers four devices, and the key's rule decides the action for the whole
        // removal. On the way in no rule applies, so a single sound is played.
        QTest::newRow("key in the dock")
            << dockWithKey
            << QStringList{"+0",   "@300", "+1",   "@300", "+2",   "@300", "+3",    "@300", "+4",
                           "@300", "+5",   "@300", "+6",   "@300", "+7",   "@3000", "-7",   "-6",
                           "-5",   "-4",   "-3",   "-2",   "-1",   "-0",   "@3000"}
            << QStringList{"usbConnect 4 devices [0bda:8153/001000001, 0d8c:0014/, "
                           "046d:c52b/, 1050:0407/9876543]",
                           "usbDisconnect 4 devices [1050:0407/9876543, 046d:c52b/, "
                           "0d8c:0014/, 0bda:8153/001000001]"}
            << QStringList{"playSound", "lockScreen"};
        // Plugged as a CD-ROM, switched by usb_modeswitch 1.5 s later: gone and back on its
        // port 300 ms apart with another product id.
        QTest::newRow("modem switching mode")
            << QList{e3372Storage(9), e3372HiLink(10)}
            << QStringList{"+0", "@1500", "-0", "@300", "+1", "@3000", "-1", "@3000"}
            << QStringList{"usbConnect Huawei Technologies Co., Ltd. E353/E3131 (Mass storage "
                           "mode) [12d1:1f01/0123456789ABCDEF]",
                           "usbDisconnect Huawei Technologies Co., Ltd. E3372 "
                           "LTE/UMTS/GSM HiLink Modem/Networkcard [12d1:14dc/]"}
            << QStringList{"playSound", "playSound"};
    }

    // Plays one script and compares events and resolved actions. In the modem row the removal at
    // 1.5 s is followed by a plug-in on the same port 300 ms later, inside the window, so the two
    // cancel out and four changes give two events.
    void realTrees()
    {
        QFETCH(QList<RealUSBDevices::Device>, devices);
        QFETCH(QStringList, script);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, actions);
        TriggerSettings settings = TriggerSettings::defaults();
        // The first rule is tied to one serial number, while the second names none and so fits
        // every drive of that product. The same settings serve the matcher below and the action
        // lookup at the end, so both judge by the same rules.
        settings.deviceRules = DeviceRules::fromJson(
            QJsonDocument::fromJson(
                R"([{"vendorId":"1050","productId":"0407","serial":"9876543",)"
                R"("usbEventFilter":"disconnectOnly","actionType":"lockScreen"},)"
                R"({"vendorId":"0781","productId":"5581","usbEventFilter":"connectOnly",)"
                R"("actionType":"runShellScript"}])")
                .array());
        RealRig rig;
        // The matcher refers to the local settings, which are declared before the rig and so
        // outlive the trigger that calls it.
        rig.trigger.setRuleMatcher([&](TriggerType type, const USBDevice &device) {
            return settings.deviceRules.matchesAny(type, device);
        });
        rig.trigger.start();
        for (const QString &step : script) {
            // The first character is the kind of step and the rest its number: "@300" gives 300
            // milliseconds, "+2" gives index 2 of the device list.
            const int n = step.mid(1).toInt();
            if (step.startsWith('@')) {
                // What the last step queued runs at the old time, before the gap begins.
                QCoreApplication::processEvents();
                rig.clock->advance(n);
            } else if (step.startsWith('+')) {
                plug(rig, devices[n]);
            } else {
                unplug(rig, devices[n]);
            }
        }
        rig.settle();
        QCOMPARE(rig.recorder.described(), expected);
        QStringList ran;
        for (const TriggerEvent &event : rig.recorder.received) {
            QStringList each;
            for (const ActionType type : settings.resolveAll(event))
                each << rawValue(type);
            // One entry per event, so the list lines up with the expected events. An event with
            // two actions would show as both joined by a plus sign and fail the comparison.
            ran << each.join('+');
        }
        QCOMPARE(ran, actions);
    }

    void connectOnlyPublishesPlugInOnly()
    {
        RealRig rig(USBEventFilter::connectOnly);
        LogCapture log;
        rig.trigger.start();
        QVERIFY(rig.trigger.statusDescription().contains("udev monitor"));

        const QString device = addUSBDevice();
        // The clock has not been moved, so this also shows that a plain device's plug-in does not
        // wait for a window.
        QTRY_COMPARE(rig.recorder.types(), connect1);
        // The bare fixture has no hardware-database names, so the name is built from the device's
        // own manufacturer and product strings.
        QCOMPARE(rig.recorder.received.first().metadata.value("name"), "Logitech USB Receiver");
        QCOMPARE(usbEventLines(log), QStringList{"USB event: usbConnect"});
        rig.clock->advance(window);

        // The later plug-in proves the removal before it was read.
        removeDevice(device);
        addUSBDevice();
        QTRY_COMPARE(rig.recorder.received.size(), 2);
        // Without this the missing disconnect would prove nothing, since a removal is held back
        // for a window in any case.
        rig.settle();
        QCOMPARE(rig.recorder.types(), (QList{TriggerType::usbConnect, TriggerType::usbConnect}));
        QCOMPARE(usbEventLines(log).size(), 2);
        QVERIFY(!usbEventLines(log).contains("USB event: usbDisconnect"));
    }

    void bothPublishesPlugAndRemovalInOrder()
    {
        RealRig rig;
        rig.trigger.start();
        const QString device = addUSBDevice();
        QTRY_COMPARE(rig.recorder.types(), connect1);
        removeDevice(device);
        // Two changes are the plug-in and the removal. Only when both have been read may settle()
        // move the clock.
        waitForChanges(rig, 2);
        rig.settle();
        QCOMPARE(rig.recorder.types(),
                 (QList{TriggerType::usbConnect, TriggerType::usbDisconnect}));
    }

    void burstBeforeTheLoopRunsIsOnePlugAndOneRemoval()
    {
        RealRig rig;
        rig.trigger.start();
        const QString old = addUSBDevice();
        QTRY_COMPARE(rig.recorder.types(), connect1);
        rig.settle();
        rig.recorder.received.clear();

        // Well below the ~10 datagrams the socket queues unread.
        removeDevice(old);
        QString last;
        // No event loop turns between these calls, so the removal and all five plug-ins wait in
        // the socket together.
        for (int i = 0; i < 5; ++i)
            last = addUSBDevice();
        // Seven is the first plug-in, the removal of that device and the five of the burst. The
        // connect comes first in the result because the removal sits out its window.
        waitForChanges(rig, 7);
        rig.settle();
        QCOMPARE(rig.recorder.types(),
                 (QList{TriggerType::usbConnect, TriggerType::usbDisconnect}));
        // A later removal of its own shows that nothing else of the burst was left behind.
        removeDevice(last);
        waitForChanges(rig, 8);
        rig.settle();
        QCOMPARE(rig.recorder.types(), (QList{TriggerType::usbConnect, TriggerType::usbDisconnect,
                                              TriggerType::usbDisconnect}));
    }

    void otherDeviceTypesYieldNothing()
    {
        RealRig rig;
        rig.trigger.start();
        const QString hub = addUSBDevice();
        QTRY_COMPARE(rig.recorder.types(), connect1);
        rig.settle();
        rig.recorder.received.clear();

        const QString interface = addDevice("usb", "usb_interface", hub.toUtf8().constData());
        addDevice("input", nullptr, interface.toUtf8().constData());
        // Neither this device nor the interface and input device before it counts as a USB device
        // for the trigger.
        addDevice("usb", nullptr); // no device type at all
        umockdev_testbed_uevent(testbed, interface.toUtf8().constData(), "remove");
        // Only the first device's removal may come through.
        removeDevice(hub);
        // Two changes, the first device's plug-in and its removal. Uevents are read in order, so
        // by then the ones in between have been read too.
        waitForChanges(rig, 2);
        rig.settle();
        QCOMPARE(rig.recorder.types(), disconnect1);
    }

    void presentAtStartOrAttachedWhileStoppedYieldNothing()
    {
        RealRig rig;
        // Added before start(), so no port is listening yet and its "add" uevent goes unseen.
        const QString present = addUSBDevice();
        rig.trigger.start();
        LogCapture log;
        rig.trigger.start(); // second start: nothing new, nothing logged
        QVERIFY(log.lines().isEmpty());
        QCoreApplication::processEvents();

        rig.trigger.stop();
        // While the trigger is stopped, one device comes and another goes. The restart has to take
        // in the new state without publishing either change.
        const QString whileStopped = addUSBDevice();
        removeDevice(present);
        rig.trigger.start();
        QCoreApplication::processEvents();
        // The one removal after the restart must be all there is, and the start learnt
        // the device's name.
        removeDevice(whileStopped);
        // The total covers the ports of both starts, so a count of 1 also shows that nothing from
        // before the restart was read later.
        waitForChanges(rig, 1);
        rig.settle();
        QCOMPARE(rig.recorder.described(),
                 QStringList{"usbDisconnect Logitech USB Receiver [046d:c52b/]"});
    }

    void filterChangeAppliesToTheNextEvent()
    {
        RealRig rig(USBEventFilter::connectOnly);
        rig.trigger.start();
        const QString a = addUSBDevice();
        QTRY_COMPARE(rig.recorder.types(), connect1);
        rig.settle();

        rig.trigger.setEventFilter(USBEventFilter::disconnectOnly);
        const QString b = addUSBDevice();
        removeDevice(a);
        // Three changes: both plug-ins and the removal of the first device. The second plug-in is
        // read and counted but stopped by the filter, so only two events are out.
        waitForChanges(rig, 3);
        rig.settle();
        QCOMPARE(rig.recorder.types(),
                 (QList{TriggerType::usbConnect, TriggerType::usbDisconnect}));

        rig.trigger.setEventFilter(USBEventFilter::both);
        removeDevice(b);
        addUSBDevice();
        waitForChanges(rig, 5);
        rig.settle();
        // The two earlier events, plus the removal of the second device and a new plug-in. That
        // device's removal is published although its own plug-in never was.
        QCOMPARE(rig.recorder.received.size(), 4);
    }

    void badInputNeverCrashes()
    {
        RealRig rig;
        LogCapture log;
        rig.trigger.start();
        const QString device = addUSBDevice();
        QTRY_COMPARE(rig.recorder.types(), connect1);
        rig.settle();
        // A well-formed datagram of our own gets through, so the malformed ones below
        // reach libudev too. It names nothing the trigger knows.
        QCOMPARE(RawUevent::send(RawUevent::usbDevice("remove", 800)), 1);
        waitForChanges(rig, 2);
        rig.settle();
        QCOMPARE(rig.recorder.received.size(), 2);
        // This removal matches no recorded device and carries no ids to stand in for a name, so
        // the fixed text is used.
        QCOMPARE(rig.recorder.received.last().metadata.value("name"), "Unknown USB device");
        rig.recorder.received.clear();

        // Each of these would pass for an "add" if it were taken at face value.
        using RawUevent::message;
        using RawUevent::properties;
        // Each entry is wrong in its own way: the first lacks DEVPATH, the second SEQNUM, others
        // are cut down or not in the monitor format, and the last is complete but for an action
        // nobody knows.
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
            // With eight entries the loop turns after i = 4, so five datagrams are read in the
            // first burst and three in the second.
            QCOMPARE(RawUevent::send(junk[i]), 1);
            if (i == junk.size() / 2)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const QByteArray path = device.toUtf8();
        // A known device with actions that are neither plug-in nor removal. They must not raise
        // the count, which goes from 2 to 3 only with the real removal below.
        umockdev_testbed_uevent(testbed, path.constData(), "frobnicate");
        umockdev_testbed_uevent(testbed, path.constData(), "bind");
        umockdev_testbed_uevent(testbed, path.constData(), "change");
        removeDevice(device);
        waitForChanges(rig, 3);
        rig.settle();
        QCOMPARE(rig.recorder.types(), disconnect1);
        // The bad datagrams have to leave a trace in the monitor's log and not vanish silently.
        QVERIFY(!log.messages("UdevMonitor").isEmpty());

        // Gone from sysfs before its uevent is read: named from its properties alone.
        const QString vanishing = addUSBDevice();
        // The "add" uevent is already queued and no loop has turned since, so the device is gone
        // by the time it is read. Removing it this way sends no uevent, hence only one more
        // change.
        umockdev_testbed_remove_device(testbed, vanishing.toUtf8().constData());
        waitForChanges(rig, 4);
        rig.settle();
        QCOMPARE(rig.recorder.types(),
                 (QList{TriggerType::usbDisconnect, TriggerType::usbConnect}));
        // After all of this the trigger has to be still running, not merely free of wrong events.
        QVERIFY(rig.trigger.isActive());
    }
};

int main(int argc, char **argv)
{
    // Comes before the application object, and the reference is dropped only after both test
    // objects are gone, since the real-monitor tests use it throughout.
    testbed = newTestbed();
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        USBTriggerLogicTest logic;
        // qExec returns the number of failed tests. Combining the results with OR keeps the exit
        // status non-zero if either class fails, but it is not a sum: 2 and 2 give 2.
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
