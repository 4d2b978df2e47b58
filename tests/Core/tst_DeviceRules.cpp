/*
 * Checks how a list of device rules in JSON decides which actions run when USB devices come or go,
 * and that the list survives being loaded and saved. Most tests pass JSON text through parse() and
 * then ask the resulting DeviceRules for the actions of one event, which may name several devices.
 * Entries that cannot be used stay in the list with their problem noted, so that saving writes
 * them back. Devices are built by hand, and LogCapture shows which warnings loading gives.
 */
#include "Core/DeviceRule.h"
#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Keys made here differ only in their serial, so whatever tells two of them apart in a test must
// be the serial.
USBDevice key(const QString &serial)
{
    return USBDevice{"1050", "0407", serial, "Yubico.com Yubikey 4/5 OTP+U2F+CCID", "1-2", false};
}
const USBDevice drive{"0781",  "5581", "4C530001230818115393", "SanDisk Corp. Ultra",
                      "2-1.2", false};

// An invalid text gives an empty array here, not an error: a slip in a row's JSON shows up as
// missing rules, never as a parse failure.
DeviceRules parse(const QByteArray &json)
{
    return DeviceRules::fromJson(QJsonDocument::fromJson(json).array());
}

} // namespace

class DeviceRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolution_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<TriggerType>("type");
        QTest::addColumn<QList<USBDevice>>("devices");
        QTest::addColumn<QList<ActionType>>("expected");
        using A = ActionType;
        // Names no serial, so it applies to a key with any serial; the rows use "1".
        const QByteArray lockOnRemoval =
            R"([{"vendorId":"1050","productId":"0407","usbEventFilter":"disconnectOnly",)"
            R"("actionType":"lockScreen"}])";
        QTest::newRow("ids, removal") << lockOnRemoval << TriggerType::usbDisconnect
                                      << QList{key("1")} << QList{A::lockScreen};
        QTest::newRow("removal only: plug-in ignored")
            << lockOnRemoval << TriggerType::usbConnect << QList{key("1")} << QList<A>{};
        QTest::newRow("other device")
            << lockOnRemoval << TriggerType::usbDisconnect << QList{drive} << QList<A>{};
        // The file says 0BDA and the device reports 0bda, so the ids have to match whatever their
        // case. The rule also has no usbEventFilter.
        QTest::newRow("ids in upper case in the file")
            << QByteArray(R"([{"vendorId":"0BDA","productId":"8153","actionType":"showDesktop"}])")
            << TriggerType::usbConnect
            << QList{USBDevice{"0bda", "8153", {}, "LAN", "4-1.1", false}} << QList{A::showDesktop};
        // Two identical keys told apart by serial.
        const QByteArray bySerial =
            R"([{"vendorId":"1050","productId":"0407","serial":"9876543","actionType":"lockScreen"},)"
            R"({"vendorId":"1050","productId":"0407","serial":"9876544","actionType":"playSound"}])";
        // Neither of the two rules has a usbEventFilter, and the rows use both directions: without
        // that key a rule answers plugging in as well as removal.
        QTest::newRow("serial A") << bySerial << TriggerType::usbDisconnect << QList{key("9876543")}
                                  << QList{A::lockScreen};
        QTest::newRow("serial B") << bySerial << TriggerType::usbConnect << QList{key("9876544")}
                                  << QList{A::playSound};
        // Right vendor and product but a serial in neither rule. A rule with a serial must not
        // fall back to matching by ids alone.
        QTest::newRow("third key")
            << bySerial << TriggerType::usbConnect << QList{key("1111111")} << QList<A>{};
        // The serial remembered, any key matching.
        QTest::newRow("any serial")
            << QByteArray(R"([{"vendorId":"1050","productId":"0407","serial":"9876543",)"
                          R"("anySerial":true,"actionType":"lockScreen"}])")
            << TriggerType::usbConnect << QList{key("1111111")} << QList{A::lockScreen};
        // Several rules each run once; the same action twice runs once; order is the file's.
        const QByteArray several =
            R"([{"vendorId":"0781","productId":"5581","actionType":"runShellScript"},)"
            R"({"vendorId":"0781","productId":"5581","usbEventFilter":"connectOnly","actionType":"playSound"},)"
            R"({"vendorId":"0781","productId":"5581","actionType":"runShellScript"}])";
        // All three rules match a connect, which gives runShellScript, playSound, runShellScript.
        // The repeat is dropped and the first place kept, so two actions remain, in the order of
        // the file.
        QTest::newRow("several") << several << TriggerType::usbConnect << QList{drive}
                                 << QList{A::runShellScript, A::playSound};
        // A dock's one event: the rule device among others.
        QTest::newRow("inside a dock's event")
            << lockOnRemoval << TriggerType::usbDisconnect
            << QList{USBDevice{"0bda", "8153", {}, "LAN", "4-1.1", false}, key("1")}
            << QList{A::lockScreen};
        QTest::newRow("no rules") << QByteArray("[]") << TriggerType::usbConnect << QList{drive}
                                  << QList<A>{};
    }

    void resolution()
    {
        QFETCH(QByteArray, rules);
        QFETCH(TriggerType, type);
        QFETCH(QList<USBDevice>, devices);
        QFETCH(QList<ActionType>, expected);
        const DeviceRules parsed = parse(rules);
        QCOMPARE(parsed.actionsFor(type, devices), expected);
        for (const USBDevice &d : devices) {
            // matchesAny() judges one device, while the expected actions belong to the whole
            // event. In the dock row the network adapter matches no rule although the event has an
            // action, so only events with a single device are checked here.
            if (!expected.isEmpty() && devices.size() == 1)
                QVERIFY(parsed.matchesAny(type, d));
        }
    }

    // What this version cannot use is kept exactly, skipped, and warned about once at load.
    void unusableRulesAreKeptAndSkipped_data()
    {
        // One element of the rules array, not a whole file; the test puts it into an array in
        // front of a good rule.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown action")
            << QByteArray(
                   R"({"vendorId":"1050","productId":"0407","actionType":"launchRockets","x":1})")
            << "unknown action \"launchRockets\"";
        QTest::newRow("short vendor")
            << QByteArray(R"({"vendorId":"105","productId":"0407","actionType":"lockScreen"})")
            << "malformed vendor id";
        // The length is right, but g is not a hexadecimal digit.
        QTest::newRow("product not hex")
            << QByteArray(R"({"vendorId":"1050","productId":"04g7","actionType":"lockScreen"})")
            << "malformed product id";
        // 4176 is 0x1050, so the number is the right vendor; ids have to be strings all the same,
        // and it is not converted.
        QTest::newRow("numeric id")
            << QByteArray(R"({"vendorId":4176,"productId":"0407","actionType":"lockScreen"})")
            << "malformed vendor id";
        QTest::newRow("unknown direction")
            << QByteArray(
                   R"({"vendorId":"1050","productId":"0407","usbEventFilter":"sideways","actionType":"lockScreen"})")
            << "unknown direction \"sideways\"";
        // Not even an object, yet it keeps its place in the list and is written back as the number
        // 42.
        QTest::newRow("no object") << QByteArray("42") << "not an object";
    }

    // Loads one unusable entry followed by a good one and looks at the warning, the list, the
    // result of an event and the saved form. The saved form and the input both pass through
    // QJsonDocument, so values are compared and not blanks or the order of keys.
    void unusableRulesAreKeptAndSkipped()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, problem);
        // The key "later" is unknown too, but it must not make the rule unusable, only survive
        // saving.
        const QByteArray good = R"({"vendorId":"1050","productId":"0407",)"
                                R"("usbEventFilter":"both","actionType":"lockScreen","later":[1]})";
        const QByteArray file = "[" + entry + "," + good + "]";
        LogCapture log;
        const DeviceRules rules = parse(file);
        // Compared before any event is resolved, so the warning comes from loading. The whole list
        // is compared: the good rule may add no warning of its own.
        QCOMPARE(log.messages("DeviceRules"),
                 QStringList{"Skipping device rule 1 (" + problem + "): kept in triggers.json."});
        QCOMPARE(rules.rules.size(), 2);
        // The message counts from 1 and the list from 0: "device rule 1" is rules[0].
        QCOMPARE(rules.rules[0].problem, problem);
        QCOMPARE(rules.usableCount(), 1);
        // The good rule still acts although it stands behind an unusable one.
        QCOMPARE(rules.actionsFor(TriggerType::usbConnect, {key("1")}),
                 QList{ActionType::lockScreen});
        // Written back as read, keys of a later version too.
        QCOMPARE(QJsonDocument(rules.toJson().toArray()).toJson(QJsonDocument::Compact),
                 QJsonDocument::fromJson(file).toJson(QJsonDocument::Compact));
    }

    void roundTripAndAbsence()
    {
        DeviceRules rules;
        DeviceRule anyKey =
            DeviceRule::forDevice(key("9876543"), USBEventFilter::both, ActionType::playSound);
        // Set before the rule is copied into the list below; the serial stays in the rule beside
        // it.
        anyKey.anySerial = true;
        rules.rules << DeviceRule::forDevice(key("9876543"), USBEventFilter::disconnectOnly,
                                             ActionType::lockScreen)
                    << anyKey
                    << DeviceRule::forDevice(USBDevice{"0781", "5581", {}, "Drive", "2-1", false},
                                             USBEventFilter::connectOnly,
                                             ActionType::runShellScript);
        const QJsonValue json = rules.toJson();
        // Keys are written only when they say something: anySerial when it is true, serial when
        // the device has one. The third rule's device has none.
        QCOMPARE(json.toArray()[0].toObject().contains("anySerial"), false);
        QCOMPARE(json.toArray()[1].toObject()["anySerial"], true);
        QCOMPARE(json.toArray()[2].toObject().contains("serial"), false);
        // Covers the left-out keys as well: reading must fill them with the same values the rules
        // had before.
        QCOMPARE(DeviceRules::fromJson(json), rules);
        // A file of an earlier version has no such key: no rules, no warning.
        LogCapture log;
        // Undefined is what a QJsonObject returns for a key it does not have.
        QVERIFY(DeviceRules::fromJson(QJsonValue(QJsonValue::Undefined)).isEmpty());
        QVERIFY(log.lines().isEmpty());
        // A value that is no list is kept until the rules are edited.
        const DeviceRules odd = DeviceRules::fromJson(QJsonValue("none"));
        QVERIFY(odd.rules.isEmpty());
        // The value comes back as the string it was, not as an empty array, so saving other
        // settings does not wipe it.
        QCOMPARE(odd.toJson(), QJsonValue("none"));
        // The same capture has run since before the absent key was read, so this one message is
        // the string's.
        QCOMPARE(log.messages("DeviceRules").size(), 1);
    }
};

QTEST_GUILESS_MAIN(DeviceRulesTest)
#include "tst_DeviceRules.moc"
