#include "App/AppViewModel.h"

#include "Config/AppConfig.h"

#include "Actions/AppleScriptAction.h"
#include "Actions/OpenAppAction.h"
#include "Actions/PanicAction.h"
#include "Actions/ShellScriptAction.h"
#include "Actions/SoundAction.h"
#include "Logging/LogStore.h"
#include "Platform/AudioPlayer.h"
#include "Platform/DeviceRegistry.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"
#include "Triggers/FakeSettlingClock.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/USBTrigger.h"
#include "support/Files.h"
#include "support/StdoutCapture.h"
#include "support/fakes/DeskDevices.h"
#include "support/fakes/FakeAccelerometer.h"
#include "support/fakes/FakeDeviceRegistry.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

QString triggersFile()
{
    return QDir(Paths::applicationSupportDirectory()).filePath("triggers.json");
}

void writeTriggers(const QByteArray &bytes)
{
    writeFile(triggersFile(), bytes);
}

// Remembers which files the sound action opened, so a test sees a player replaced.
class OpenedFiles : public AudioOutput {
public:
    class Player : public AudioPlayer {
    public:
        // Makes no sound: play() reports success while isPlaying() stays false.
        void prepareToPlay() override {}
        void rewind() override {}
        bool play() override { return true; }
        bool isPlaying() const override { return false; }
    };
    // Opening succeeds for whatever path is given, so tests can name files that do not exist, and
    // the error argument stays untouched.
    std::unique_ptr<AudioPlayer> open(const QString &path, QString *) override
    {
        opened << path;
        return std::make_unique<Player>();
    }
    QStringList opened;
};

// A coordinator over fake sensors, USB registry, workspace and volume; the other
// facilities are the real ones, which degrade without a display or sound server.
struct Rig {
    std::shared_ptr<FakeAccelerometer> accelerometer = std::make_shared<FakeAccelerometer>();
    std::shared_ptr<FakeDeviceRegistry> registry = std::make_shared<FakeDeviceRegistry>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeOutputVolume> volume = std::make_shared<FakeOutputVolume>();
    std::shared_ptr<FakeSettlingClock> clock = std::make_shared<FakeSettlingClock>();
    std::shared_ptr<FakeSettlingClock> slapTestClock = std::make_shared<FakeSettlingClock>();

    PlatformServices services()
    {
        PlatformServices s = PlatformServices::system();
        s.accelerometer = accelerometer;
        s.deviceRegistry = registry;
        s.workspace = workspace;
        s.outputVolume = volume;
        s.settlingClock = clock;
        s.slapTestClock = slapTestClock;
        return s;
    }
};

// Settles the slap filter, then one hard knock.
void slap(AppViewModel &vm)
{
    // A hundred equal samples at (0, 0, -1) give the filter a resting level; then x jumps from 0
    // to 1.5 while z stays, which reads as one slap. The samples go straight to the trigger and
    // not through the fake accelerometer, so this also works while the source is stopped.
    for (int i = 0; i < 100; ++i)
        vm.motionSensor()->handleSample(0, 0, -1);
    vm.motionSensor()->handleSample(1.5, 0, -1);
}

// One device plugged in or removed, and the settling window over.
void plug(Rig &rig, DeviceChange change)
{
    QVERIFY(rig.registry->current);
    rig.registry->current->deliver({change});
    QCoreApplication::processEvents();
    rig.clock->advance(10 * PlugSettler::settlingWindowMs);
}

USBDeviceInfo keyInfo(const QString &port, const QString &serial)
{
    return DeskDevices::yubiKey(port, serial);
}
const USBDeviceInfo driveInfo = DeskDevices::sanDiskUltra();
const USBDeviceInfo hubInfo{"/devices/pci0000:00/0000:00:14.0/usb1",
                            "usb1",
                            "1d6b",
                            "0002",
                            "0000:00:14.0",
                            "09",
                            "Linux Foundation",
                            "2.0 root hub",
                            "",
                            ""};

// A removal's sparse uevent: only the path.
USBDeviceInfo pathOnly(const QString &path)
{
    USBDeviceInfo info;
    info.path = path;
    return info;
}

// One plug or removal of a real device, and the settling window over.
void plugRecord(Rig &rig, DeviceChange change, const USBDeviceInfo &info)
{
    rig.registry->current->deliverRecords({{change, info}});
    QCoreApplication::processEvents();
    rig.clock->advance(10 * PlugSettler::settlingWindowMs);
}

// The trigger entries only: a failed run's error entry lands when the run ends.
QStringList triggerOutputs()
{
    QStringList outputs;
    for (const LogEntry &entry : LogStore::shared().entries())
        if (!entry.isError)
            outputs << entry.source + " / " + entry.output;
    return outputs;
}

// Gives lines such as "Panic Mode / Triggered by Slap" in the store's order, newest first, so
// first() is the latest entry.
QStringList logOutputs()
{
    QStringList outputs;
    for (const LogEntry &entry : LogStore::shared().entries())
        outputs << entry.source + " / " + entry.output;
    return outputs;
}

} // namespace

class AppViewModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function. Removing a file that is not there just returns
    // false, so a first run needs no special case.
    void init()
    {
        QFile::remove(Paths::settingsFile());
        QFile::remove(triggersFile());
        LogStore::shared().clear();
    }

    void firstLaunchRunsTheDefaultMapping()
    {
        Rig rig;
        rig.workspace->add("editor", QStringLiteral("org.example.Editor"));
        rig.volume->level = 0.37f;
        AppViewModel vm(rig.services());
        QVERIFY(vm.motionSensor()->isActive());
        QVERIFY(vm.usbTrigger()->isActive());
        QCOMPARE(vm.usbTrigger()->eventFilter(), USBEventFilter::both);
        QVERIFY(!QFile::exists(triggersFile())); // the first load writes nothing

        QSignalSpy panicChanged(&vm, &AppViewModel::isPanicActiveChanged);
        slap(vm);
        // The trigger entry is in the log before the handler starts.
        QCOMPARE(logOutputs(), QStringList{"Panic Mode / Triggered by Slap"});
        QVERIFY(!vm.panicAction()->isPanicActive());
        QTRY_VERIFY(vm.isPanicActive());
        QCOMPARE(panicChanged.size(), 1);
        QCOMPARE(rig.workspace->journal, QStringList{"hide editor"});
        QCOMPARE(*rig.volume->level, 0.0f);

        plug(rig, DeviceChange::added);
        QTRY_COMPARE(logOutputs().size(), 2);
        QCOMPARE(logOutputs().first(),
                 "Play Sound / Triggered by USB connected: Gadget 1 (1234:0001)");
        plug(rig, DeviceChange::removed);
        QTRY_COMPARE(logOutputs().size(), 3);
        QCOMPARE(logOutputs().first(),
                 "Play Sound / Triggered by USB disconnected: Gadget 2 (1234:0002)");
    }

    void disabledSlapOnlyRecordsTheTime()
    {
        // Only the slap mapping is off; detection as a whole stays on, so the sample still reaches
        // the coordinator.
        writeTriggers(
            R"({"slap":{"isEnabled":false,"actionType":"panic","usbEventFilter":"both"},)"
            R"("usb":{"isEnabled":true,"actionType":"playSound","usbEventFilter":"both"}})");
        Rig rig;
        AppViewModel vm(rig.services());
        QSignalSpy dated(&vm, &AppViewModel::lastTriggerDateChanged);
        slap(vm);
        // Already emitted when slap() returns, so no wait is needed.
        QCOMPARE(dated.size(), 1);
        QVERIFY(vm.lastTriggerDate().isValid());
        QVERIFY(LogStore::shared().entries().isEmpty());
        // No signal tells that nothing happened, so this gives a wrongly queued action a few turns
        // of the loop to show itself.
        QTest::qWait(20);
        QVERIFY(!vm.isPanicActive());
    }

    void removalExcludedByTheLiveFilterRunsNothing()
    {
        Rig rig;
        AppViewModel vm(rig.services()); // watcher started with "both"
        TriggerSettings settings = vm.triggerSettings();
        TriggerConfig usb = settings.config(QStringLiteral("usb"));
        usb.usbEventFilter = USBEventFilter::connectOnly;
        usb.actionType = ActionType::panic;
        vm.setTriggerSettings(settings.with(QStringLiteral("usb"), usb));
        // The watcher keeps its start-up filter; the coordinator's resolution drops it.
        QCOMPARE(vm.usbTrigger()->eventFilter(), USBEventFilter::both);

        QSignalSpy dated(&vm, &AppViewModel::lastTriggerDateChanged);
        plug(rig, DeviceChange::removed);
        QTRY_COMPARE(dated.size(), 1);
        QVERIFY(LogStore::shared().entries().isEmpty());
        QTest::qWait(20);
        QVERIFY(rig.workspace->journal.isEmpty());
    }

    void detectionOffKeepsEventsAway()
    {
        Rig rig;
        AppViewModel vm(rig.services());
        slap(vm);
        const QDateTime first = vm.lastTriggerDate();
        QVERIFY(first.isValid());
        // The saved switch and the running engine are set one after the other; it is the engine
        // call that has to stop both sources.
        vm.config()->setDetectionEnabled(false);
        vm.triggerEngine()->setDetectionEnabled(false);
        QVERIFY(!vm.motionSensor()->isActive());
        QVERIFY(!vm.usbTrigger()->isActive());
        slap(vm); // a sample already on its way when detection went off
        QTest::qWait(20);
        QCOMPARE(vm.lastTriggerDate(), first);
        // The one entry comes from the slap before detection went off.
        QCOMPARE(LogStore::shared().entries().size(), 1);
    }

    // The accelerometer cannot be opened at start (EACCES), access is granted later: the
    // slap source runs after one retry, only while detection is on, and a running source
    // is left alone.
    void slapSourceStartsAfterAccessIsGranted()
    {
        Rig rig;
        // access is what a permission query answers, result is what opening the device gives. Both
        // are changed together so that the fake stays consistent; -13 is EACCES as a negative
        // number.
        rig.accelerometer->access = AccelerometerDevice::Access::denied;
        rig.accelerometer->result = FakeAccelerometer::failed(-13);
        AppViewModel vm(rig.services());
        QVERIFY(!vm.motionSensor()->isActive());
        rig.accelerometer->access = AccelerometerDevice::Access::granted;
        rig.accelerometer->result = FakeAccelerometer::opened(1);

        // Access is already granted here, so the switch is the only thing that can hold the retry
        // back.
        vm.config()->setDetectionEnabled(false);
        vm.retrySlapSource();
        QVERIFY(!vm.motionSensor()->isActive());

        vm.config()->setDetectionEnabled(true);
        vm.retrySlapSource();
        QVERIFY(vm.motionSensor()->isActive());
        // A restart would leave isActive() true as well, so the number of open calls is compared
        // to show that the running source was not opened again.
        const int opens = rig.accelerometer->opens;
        vm.retrySlapSource();
        QCOMPARE(rig.accelerometer->opens, opens);
        slap(vm);
        QVERIFY(vm.lastTriggerDate().isValid());
    }

    // A try runs at once, like a trigger's run, and its log entry says it was a try.
    void tryActionTogglesPanicAndLogsTheTry()
    {
        Rig rig;
        rig.workspace->add("editor", QStringLiteral("org.example.Editor"));
        AppViewModel vm(rig.services());
        QSignalSpy finished(&vm, &AppViewModel::tryActionFinished);
        QSignalSpy outcome(&vm, &AppViewModel::tryActionOutcome);
        vm.tryAction(ActionType::panic);
        QVERIFY(!vm.panicAction()->isPanicActive()); // started on a later turn
        QVERIFY(finished.wait(2000));
        QVERIFY(vm.isPanicActive());
        QCOMPARE(outcome.size(), 1);
        QCOMPARE(outcome.at(0).at(1).toBool(), true);
        vm.tryAction(ActionType::panic);
        QVERIFY(finished.wait(2000));
        QVERIFY(!vm.isPanicActive());
        QCOMPARE(logOutputs(), (QStringList{"Panic Mode (tried) / Tried from the Triggers tab",
                                            "Panic Mode (tried) / Tried from the Triggers tab"}));
        QVERIFY(!vm.lastTriggerDate().isValid());
        QCOMPARE(rig.workspace->journal,
                 (QStringList{"hide editor", "unhide editor", "activate editor"}));
    }

    // A tried failure is logged with its cause and told to the Triggers tab, but it is no
    // engine run: no standard output line.
    void triedFailureIsLoggedAndReported()
    {
        Rig rig;
        AppViewModel vm(rig.services());
        vm.setShellScriptPath(QStringLiteral("/nonexistent/script.sh"));
        QSignalSpy outcome(&vm, &AppViewModel::tryActionOutcome);
        StdoutCapture out;
        vm.tryAction(ActionType::runShellScript);
        QVERIFY(outcome.wait(5000));
        QVERIFY(!out.text().contains("[ActionEngine]"));
        QCOMPARE(outcome.at(0).at(1).toBool(), false);
        QVERIFY(!outcome.at(0).at(2).toString().isEmpty());
        QTRY_VERIFY(LogStore::shared().entries().size() >= 2);
        // The script's own error entry (zsh's message) above the try's entry.
        QVERIFY(LogStore::shared().entries().first().isError);
        QCOMPARE(LogStore::shared().entries().last().source, "Run Shell Script (tried)");
    }

    void slapsMappedToPanicLeaveTheFlagBehind()
    {
        Rig rig;
        rig.workspace->add("editor", QStringLiteral("org.example.Editor"));
        AppViewModel vm(rig.services());
        // Without this the second slap would follow too closely and be swallowed by the cooldown.
        vm.config()->setSlapCooldown(0);
        slap(vm);
        QTRY_VERIFY(vm.isPanicActive());
        // The filter has settled already, so one sample is enough: x swings from 1.5 to -1.5, a
        // step of 3.
        vm.motionSensor()->handleSample(-1.5, 0, -1);
        QTRY_VERIFY(!vm.isPanicActive());
        QCOMPARE(LogStore::shared().entries().size(), 2);
    }

    void everyAssignmentSaves()
    {
        Rig rig;
        AppViewModel vm(rig.services());
        QSignalSpy changed(&vm, &AppViewModel::triggerSettingsChanged);
        vm.setTriggerSettings(vm.triggerSettings()); // unchanged, still written
        // The signal follows the assignment and not a difference in value, so listeners must
        // expect it for equal settings too.
        QCOMPARE(changed.size(), 1);
        QFile file(triggersFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared with a filled optional, so a file that cannot be decoded fails just like one
        // with other values.
        QCOMPARE(TriggerSettings::decode(file.readAll()),
                 std::optional(TriggerSettings::defaults()));
    }

    // "Lock when my key is removed" and "run backup.sh when my drive is plugged in", beside
    // a rule this version cannot use: rules answer before the USB mapping.
    void deviceRulesRunInsteadOfTheMapping()
    {
        const QByteArray rules =
            R"([{"vendorId":"1050","productId":"0407","serial":"9876543",)"
            R"("usbEventFilter":"disconnectOnly","actionType":"lockScreen"},)"
            R"({"vendorId":"0781","productId":"5581","usbEventFilter":"connectOnly",)"
            R"("actionType":"runShellScript"},)"
            R"({"vendorId":"0781","productId":"5581","actionType":"teleport"}])";
        writeTriggers(
            R"({"slap":{"isEnabled":true,"actionType":"panic","usbEventFilter":"both"},)"
            R"("usb":{"isEnabled":true,"actionType":"playSound","usbEventFilter":"both"},)"
            R"("deviceRules":)" +
            rules + "}");
        Rig rig;
        AppViewModel vm(rig.services());
        QCOMPARE(vm.deviceRules()->count(), 2);
        QCOMPARE(vm.deviceRules()->rules().size(), 3);
        const QString key = "Yubico.com Yubikey 4/5 OTP+U2F+CCID (1050:0407)";

        plugRecord(rig, DeviceChange::added, keyInfo("1-2", "9876543")); // no rule: mapping
        plugRecord(rig, DeviceChange::removed, pathOnly(keyInfo("1-2", {}).path)); // the rule
        plugRecord(rig, DeviceChange::added, keyInfo("1-3", "9876544"));           // the other key
        plugRecord(rig, DeviceChange::removed, pathOnly(keyInfo("1-3", {}).path));
        plugRecord(rig, DeviceChange::added, driveInfo);
        // The rig has no locker: the lock's run fails, with an error entry of its own.
        QTRY_COMPARE_WITH_TIMEOUT(
            triggerOutputs(),
            (QStringList{
                "Run Shell Script / Triggered by USB connected: SanDisk Corp. Ultra "
                "(0781:5581)",
                "Play Sound / Triggered by USB disconnected: " + key,
                "Play Sound / Triggered by USB connected: " + key,
                "Lock Screen / Triggered by USB disconnected: " + key,
                "Play Sound / Triggered by USB connected: " + key,
            }),
            20000);
        QTRY_VERIFY(std::any_of(
            LogStore::shared().entries().cbegin(), LogStore::shared().entries().cend(),
            [](const LogEntry &entry) { return entry.isError && entry.source == "Lock Screen"; }));

        // A change writes every rule back, the unusable one as it was read.
        vm.deviceRules()->setAction(1, int(ActionType::openApp));
        QFile file(triggersFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray saved = QJsonDocument::fromJson(file.readAll())["deviceRules"].toArray();
        QCOMPARE(saved.size(), 3);
        QCOMPARE(saved[1]["actionType"].toString(), "openApp");
        QCOMPARE(saved[2].toObject(), QJsonDocument::fromJson(rules).array()[2].toObject());
    }

    // Rules are noticed inside a dock's one event, and pass a watcher filter that would
    // have dropped the event.
    void ruleDeviceInsideAMergedPlugAndPastTheFilter()
    {
        Rig rig;
        AppViewModel vm(rig.services());
        TriggerSettings settings = vm.triggerSettings();
        settings.deviceRules.rules << DeviceRule::forDevice(
            USBTrigger::deviceOf(driveInfo), USBEventFilter::both, ActionType::showDesktop);
        vm.setTriggerSettings(settings);
        vm.usbTrigger()->setEventFilter(USBEventFilter::disconnectOnly);
        // A hub first, then the receiver and the drive in one plug.
        USBDeviceInfo receiver = keyInfo("1-1.1", {});
        receiver.vendorId = "046d";
        receiver.productId = "c52b";
        rig.registry->current->deliverRecords(
            {{DeviceChange::added, hubInfo}, {DeviceChange::added, receiver}});
        plugRecord(rig, DeviceChange::added, driveInfo);
        QTRY_COMPARE(logOutputs(), QStringList{"Show Desktop / Triggered by USB connected: "
                                               "SanDisk Corp. Ultra (0781:5581)"});
    }

    void ruleBookAddsChangesAndRemoves()
    {
        Rig rig;
        rig.registry->attached = {hubInfo, keyInfo("1-2", "9876543"), driveInfo};
        AppViewModel vm(rig.services());
        DeviceRuleBook &book = *vm.deviceRules();
        QSignalSpy changed(&book, &DeviceRuleBook::rulesChanged);
        const QVariantList connected = book.connectedDevices();
        QCOMPARE(connected.size(), 2); // the root hub left out
        QCOMPARE(connected[0].toMap()["name"], "Yubico.com Yubikey 4/5 OTP+U2F+CCID");
        QCOMPARE(connected[0].toMap()["ids"], "1050:0407");
        QCOMPARE(connected[0].toMap()["serial"], "9876543");

        book.addLockOnRemoval(connected[0].toMap());
        book.add(connected[1].toMap(), int(USBEventFilter::connectOnly),
                 int(ActionType::runShellScript));
        book.add(QVariantMap{{"name", "junk"}, {"vendorId", "xyz"}}, 0, 0); // refused
        QCOMPARE(book.count(), 2);
        QCOMPARE(changed.size(), 2);
        const auto rules = vm.triggerSettings().deviceRules.rules;
        QCOMPARE(rules[0].usbEventFilter, USBEventFilter::disconnectOnly);
        QCOMPARE(rules[0].actionType, ActionType::lockScreen);
        QCOMPARE(rules[0].serial, "9876543");
        book.setMatchesSerial(0, false);
        book.setFilter(0, int(USBEventFilter::both));
        book.setFilter(0, 17); // out of range: nothing
        QCOMPARE(vm.triggerSettings().deviceRules.rules[0].serial, "9876543"); // remembered
        QVERIFY(vm.triggerSettings().deviceRules.rules[0].anySerial);
        QCOMPARE(book.rules()[0].toMap()["matchesSerial"], false);
        QCOMPARE(vm.triggerSettings().deviceRules.rules[0].usbEventFilter, USBEventFilter::both);
        book.remove(0);
        book.remove(5);
        QCOMPARE(book.rules().size(), 1);
        QCOMPARE(book.rules()[0].toMap()["ids"], "0781:5581");
        // Saved at once.
        QCOMPARE(ConfigStore().load().deviceRules.rules.size(), 1);
    }

    // The next plug becomes the new rule's device, and runs nothing.
    void captureTakesTheNextPlug()
    {
        Rig rig;
        AppViewModel vm(rig.services());
        DeviceRuleBook &book = *vm.deviceRules();
        book.captureNextPlug();
        QVERIFY(book.isCapturing());
        plugRecord(rig, DeviceChange::added, keyInfo("1-2", "9876543"));
        QTRY_VERIFY(!book.isCapturing());
        QCOMPARE(book.capturedDevice()["ids"], "1050:0407");
        QCOMPARE(book.captureMessage(), QString());
        QTest::qWait(20);
        QVERIFY(LogStore::shared().entries().isEmpty());

        // A hub alone, nothing at all, detection off: each says so.
        book.captureNextPlug();
        plugRecord(rig, DeviceChange::added, hubInfo);
        QTRY_VERIFY(!book.isCapturing());
        QVERIFY(book.captureMessage().startsWith("That was a hub."));
        QVERIFY(book.capturedDevice().isEmpty());
        book.setCaptureTimeout(10);
        book.captureNextPlug();
        QTRY_VERIFY(!book.isCapturing());
        QVERIFY(book.captureMessage().startsWith("Nothing was plugged in within"));
        book.captureNextPlug();
        book.cancelCapture();
        QVERIFY(!book.isCapturing());
        QVERIFY(!vm.usbTrigger()->isCapturing());
        vm.config()->setDetectionEnabled(false);
        book.captureNextPlug();
        QVERIFY(!book.isCapturing());
        QVERIFY(book.captureMessage().contains("turn detection on"));
        // A plug after a cancelled capture runs the mapping as usual.
        vm.config()->setDetectionEnabled(true);
        plugRecord(rig, DeviceChange::added, driveInfo);
        QTRY_COMPARE(LogStore::shared().entries().size(), 1);
    }

    void filesWithoutRulesKeepTheirShape()
    {
        writeTriggers(
            R"({"slap":{"isEnabled":true,"actionType":"panic","usbEventFilter":"both"},)"
            R"("usb":{"isEnabled":true,"actionType":"playSound","usbEventFilter":"both"}})");
        Rig rig;
        AppViewModel vm(rig.services());
        QVERIFY(vm.triggerSettings().deviceRules.isEmpty());
        vm.setTriggerSettings(vm.triggerSettings());
        QFile file(triggersFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!QJsonDocument::fromJson(file.readAll()).object().contains("deviceRules"));
    }

    void logTimeIsHandlingTimeAndDateIsTheEvents()
    {
        Rig rig;
        AppViewModel vm(rig.services());
        // An hour back, so that the event's time and the time of handling cannot be confused.
        const QDateTime eventTime = QDateTime::currentDateTimeUtc().addSecs(-3600);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        // Calls the coordinator directly and gets the chosen actions back at once. The log entry
        // is also there by then, so no wait is needed.
        const auto types = vm.handleTrigger({TriggerType::usbConnect, eventTime, {}});
        QCOMPARE(types, QList<ActionType>{ActionType::playSound});
        QCOMPARE(vm.lastTriggerDate(), eventTime);
        // At or after, because both times can fall into the same millisecond.
        QVERIFY(LogStore::shared().entries().first().timestamp >= before);
    }

    void corruptTriggersFileGivesDefaultsAndIsKept()
    {
        // Breaks off in the middle of the object, so it cannot be parsed.
        writeTriggers("{\"slap\":");
        Rig rig;
        AppViewModel vm(rig.services());
        QCOMPARE(vm.triggerSettings(), TriggerSettings::defaults());
        // This save writes triggers.json anew. The broken bytes must be under the other name by
        // then, or they would be lost.
        vm.setTriggerSettings(vm.triggerSettings());
        QCOMPARE(readFile(triggersFile() + ".unreadable"), "{\"slap\":");
    }

    // The built-in sound picked on the Actions tab is what the next start loads; one no
    // longer installed leaves the default, and a custom file comes first.
    void theStoredBuiltInSoundIsLoadedAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("none") << ""
                              << ""
                              << "/alert.mp3";
        QTest::newRow("chime") << "chime.mp3"
                               << ""
                               << "/chime.mp3";
        QTest::newRow("gone") << "bell-that-was-removed.mp3"
                              << ""
                              << "/alert.mp3";
        QTest::newRow("custom file wins") << "chime.mp3"
                                          << "/tmp/own.wav"
                                          << "/tmp/own.wav";
    }
    void theStoredBuiltInSoundIsLoadedAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(QString, custom);
        QFETCH(QString, loaded);
        {
            AppConfig config;
            config.setBundledSound(stored);
            config.setSoundFilePath(custom);
        }
        Rig rig;
        auto audio = std::make_shared<OpenedFiles>();
        PlatformServices services = rig.services();
        services.audioOutput = audio;
        AppViewModel vm(services);
        // The screenshot action's shutter sound is loaded too.
        QStringList sounds = audio->opened;
        sounds.removeIf([](const QString &file) { return file.contains("camera_shutter"); });
        QVERIFY2(!sounds.isEmpty() && sounds.last().endsWith(loaded),
                 qPrintable(sounds.join(", ")));
    }

    // "Test your slap": slaps run nothing and leave no entry; the last three peaks are
    // kept, newest first; the sensitivity goes just under the weakest.
    void slapTestModeMeasuresInsteadOfActing()
    {
        Rig rig;
        rig.workspace->add("editor", QStringLiteral("org.example.Editor"));
        AppViewModel vm(rig.services());
        // A second between knocks: each is one slap, the filter's ring-down inside its cooldown.
        QDateTime now = QDateTime::currentDateTimeUtc();
        vm.motionSensor()->setClock([&now] { return now; });
        vm.setSlapTestMode(true);
        for (int i = 0; i < 100; ++i)
            vm.motionSensor()->handleSample(0, 0, -1);
        // Four knocks of rising strength, each after the filter settles again.
        for (const double knock : {0.5, 0.9, 0.7, 1.2}) {
            vm.motionSensor()->handleSample(knock, 0, -1);
            for (int i = 0; i < 60; ++i)
                vm.motionSensor()->handleSample(0, 0, -1);
            now = now.addSecs(1);
        }
        QTest::qWait(50);
        QCOMPARE(vm.testedSlaps().size(), 3);
        QVERIFY(vm.testedSlaps().first() > vm.testedSlaps().last());
        QVERIFY(!vm.isPanicActive());
        QVERIFY(rig.workspace->journal.isEmpty());
        QVERIFY(LogStore::shared().entries().isEmpty());
        QVERIFY(!vm.lastTriggerDate().isValid());
        vm.applyTestedSensitivity();
        QCOMPARE(vm.config()->sensitivity(), AppViewModel::sensitivityUnder(vm.testedSlaps()));
        double weakest = 10;
        for (const double peak : vm.testedSlaps())
            weakest = std::min(weakest, peak);
        QVERIFY(vm.config()->sensitivity() < weakest);
        // Off again: slaps act.
        vm.setSlapTestMode(false);
        vm.motionSensor()->handleSample(1.5, 0, -1);
        QTRY_VERIFY(vm.isPanicActive());
        vm.motionSensor()->setClock({});
    }

    // The test ends by itself a minute after it began, not before; ended early, its alarm
    // goes with it, and a new test has a whole minute again. It ends with the sensor too.
    void slapTestModeEndsAfterAMinute()
    {
        Rig rig;
        AppViewModel vm(rig.services());
        QSignalSpy changed(&vm, &AppViewModel::slapTestModeChanged);
        vm.setSlapTestMode(true);
        rig.slapTestClock->advance(59'999);
        QVERIFY(vm.slapTestMode());
        rig.slapTestClock->advance(1);
        QVERIFY(!vm.slapTestMode());
        QCOMPARE(changed.size(), 2);

        vm.setSlapTestMode(true);
        rig.slapTestClock->advance(30'000);
        vm.setSlapTestMode(false);
        QVERIFY(!rig.slapTestClock->alarm());
        vm.setSlapTestMode(true);
        rig.slapTestClock->advance(59'999);
        QVERIFY(vm.slapTestMode());
        rig.slapTestClock->advance(1);
        QVERIFY(!vm.slapTestMode());
        // The USB watcher's settling keeps its own alarm.
        QVERIFY(!rig.clock->alarm());

        // Detection switched off stops the sensor, and the test with it.
        vm.setSlapTestMode(true);
        QVERIFY(vm.motionSensor()->isActive());
        vm.config()->setDetectionEnabled(false);
        QVERIFY(!vm.motionSensor()->isActive());
        QVERIFY(!vm.slapTestMode());
        QVERIFY(!rig.slapTestClock->alarm());
        vm.config()->setDetectionEnabled(true);
    }

    void sensitivityUnder_data()
    {
        QTest::addColumn<QList<double>>("peaks");
        QTest::addColumn<double>("sensitivity");
        QTest::newRow("one") << QList<double>{0.43} << 0.42;
        QTest::newRow("weakest of three") << QList<double>{0.9, 0.31, 0.6} << 0.30;
        QTest::newRow("exact hundredth") << QList<double>{0.3} << 0.29;
        QTest::newRow("below the slider") << QList<double>{0.105} << 0.1;
        QTest::newRow("above the slider") << QList<double>{1.4} << 0.5;
    }
    void sensitivityUnder()
    {
        QFETCH(QList<double>, peaks);
        QFETCH(double, sensitivity);
        QCOMPARE(AppViewModel::sensitivityUnder(peaks), sensitivity);
    }

    void settersWriteSettingsAndHandlers()
    {
        Rig rig;
        auto audio = std::make_shared<OpenedFiles>();
        PlatformServices services = rig.services();
        // Must happen before the view model is constructed, since that is when it receives the
        // services. The test keeps its own pointer to read the list.
        services.audioOutput = audio;
        AppViewModel vm(services);
        vm.setSoundFile(QStringLiteral("/tmp/own.wav"));
        vm.setShellScriptPath(QStringLiteral("/tmp/s.sh"));
        // With false the inline text is used, yet the path is stored as well, so switching the
        // source later loses neither.
        vm.setAppleScriptSource(false, QStringLiteral("/tmp/a.js"), QStringLiteral("1 + 1"));
        vm.setOpenApp(QStringLiteral("/usr/share/applications/x.desktop"),
                      QStringLiteral("x.desktop"));

        // The running handlers use the new choices at once, not from the next launch on.
        QCOMPARE(audio->opened.value(audio->opened.size() - 1), "/tmp/own.wav");
        QVERIFY(vm.soundAction()->player());
        QCOMPARE(vm.shellScriptAction()->scriptPath(), "/tmp/s.sh");
        QCOMPARE(vm.appleScriptAction()->source(), AppleScriptSource::inlineText("1 + 1"));
        QCOMPARE(vm.openAppAction()->appPath(), "/usr/share/applications/x.desktop");
        vm.setAppleScriptSource(true, QStringLiteral("/tmp/b.js"), QStringLiteral("2"));
        QCOMPARE(vm.appleScriptAction()->source(), AppleScriptSource::file("/tmp/b.js"));
        // Goes back to the inline source, since the values read below are those of the last
        // assignment.
        vm.setAppleScriptSource(false, QStringLiteral("/tmp/a.js"), QStringLiteral("1 + 1"));

        // A second AppConfig, read while the view model is still alive, shows that the setters
        // write at once and not on shutdown.
        AppConfig reread;
        QCOMPARE(reread.shellScriptPath(), "/tmp/s.sh");
        QCOMPARE(reread.appleScriptSourceIsFile(), false);
        QCOMPARE(reread.appleScriptFilePath(), "/tmp/a.js");
        QCOMPARE(reread.appleScriptInlineText(), "1 + 1");
        QCOMPARE(reread.openAppPath(), "/usr/share/applications/x.desktop");
        QCOMPARE(reread.openAppBundleID(), "x.desktop");

        // The next launch hands the saved values to the handlers.
        Rig nextLaunch;
        AppViewModel next(nextLaunch.services());
        QCOMPARE(next.openAppAction()->appPath(), "/usr/share/applications/x.desktop");
    }
};

QTEST_MAIN(AppViewModelTest)
#include "tst_AppViewModel.moc"
