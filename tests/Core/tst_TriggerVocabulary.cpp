/*
 * Checks the words that trigger settings are stored in and the decision they lead to. One part
 * turns enum values into their text and back, another resolves an event against the slap and USB
 * entries to one action or none, and the last decodes and encodes the settings as JSON. Decoding
 * gives either complete settings or nothing, so a flaw in one entry discards the other as well.
 * The helper settings() builds the inputs for resolving, and the tables hold one case per row.
 */
#include "Core/TriggerSettings.h"
#include "support/TriggerMapping.h"

#include <QSet>
#include <QTest>

// Lets the optional be the type of a test column, which addColumn and QFETCH need for the
// "expected" values.
Q_DECLARE_METATYPE(std::optional<ActionType>)

namespace {

// Flattens both entries into one argument list, the slap's three values first and then the USB
// entry's, so that a row of the table fits on a few lines.
TriggerSettings settings(bool slapOn, ActionType slapAction, USBEventFilter slapFilter, bool usbOn,
                         ActionType usbAction, USBEventFilter usbFilter)
{
    return triggerMapping({slapOn, slapAction, slapFilter}, {usbOn, usbAction, usbFilter});
}

} // namespace

class TriggerVocabularyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Goes over every action both ways, then pins a few spellings and the ends of the list.
    void rawValuesRoundTrip()
    {
        for (const auto &[type, raw] : allCases<ActionType>())
            QCOMPARE(fromRawValue<ActionType>(rawValue(type)), type);
        // Compared with literals because these words are also what the JSON holds: after a
        // renaming the round trip would still pass, but files already saved would no longer
        // decode.
        QCOMPARE(rawValue(ActionType::runShellScript), QStringLiteral("runShellScript"));
        QCOMPARE(rawValue(TriggerType::usbDisconnect), QStringLiteral("usbDisconnect"));
        // The case of letters counts: "Panic" is not "panic", and an unknown word gives nothing
        // instead of a default.
        QCOMPARE(fromRawValue<ActionType>(u"Panic"), std::nullopt);
        QCOMPARE(fromRawValue<USBEventFilter>(u"always"), std::nullopt);
        // The order of the list is fixed as well, at least at its two ends.
        QCOMPARE(allCases<ActionType>().front().first, ActionType::panic);
        QCOMPARE(allCases<ActionType>().back().first, ActionType::showDesktop);
    }

    // Each of the three enums can key a hashed container.
    void casesAreHashable()
    {
        QSet<USBEventFilter> filters;
        for (const auto &[filter, raw] : allCases<USBEventFilter>())
            filters.insert(filter);
        // A set drops repeats, so 3 also says that the list names three different filters.
        QCOMPARE(filters.size(), 3);
        QCOMPARE(QSet<TriggerType>({TriggerType::slap, TriggerType::usbConnect}).size(), 2);
        QCOMPARE(QSet<ActionType>({ActionType::panic, ActionType::lockScreen}).size(), 2);
    }

    void resolution_data()
    {
        QTest::addColumn<TriggerSettings>("settings");
        QTest::addColumn<TriggerType>("event");
        QTest::addColumn<std::optional<ActionType>>("expected");
        using A = ActionType;
        using F = USBEventFilter;
        using T = TriggerType;
        const std::optional<A> none;
        // The slap entry's filter is never read.
        QTest::newRow("slap on, filter connectOnly")
            << settings(true, A::lockScreen, F::connectOnly, true, A::playSound, F::both) << T::slap
            << std::optional(A::lockScreen);
        QTest::newRow("slap on, filter disconnectOnly")
            << settings(true, A::openApp, F::disconnectOnly, false, A::playSound, F::both)
            << T::slap << std::optional(A::openApp);
        // The USB entry is on and has an action, but it must not step in for a slap that is
        // switched off.
        QTest::newRow("slap off") << settings(false, A::panic, F::both, true, A::playSound, F::both)
                                  << T::slap << none;
        QTest::newRow("usb off, connect")
            << settings(true, A::panic, F::both, false, A::playSound, F::both) << T::usbConnect
            << none;
        // The filter alone would admit this event; the switch is off, and that decides.
        QTest::newRow("usb off, disconnect")
            << settings(true, A::panic, F::both, false, A::playSound, F::disconnectOnly)
            << T::usbDisconnect << none;
        QTest::newRow("connectOnly admits connect")
            << settings(true, A::panic, F::both, true, A::showDesktop, F::connectOnly)
            << T::usbConnect << std::optional(A::showDesktop);
        // The filter is the only reason for getting nothing here: the entry is on, and the row
        // above shows the same settings answering a connect.
        QTest::newRow("connectOnly drops disconnect")
            << settings(true, A::panic, F::both, true, A::showDesktop, F::connectOnly)
            << T::usbDisconnect << none;
        QTest::newRow("disconnectOnly drops connect")
            << settings(true, A::panic, F::both, true, A::showDesktop, F::disconnectOnly)
            << T::usbConnect << none;
        QTest::newRow("disconnectOnly admits disconnect")
            << settings(true, A::panic, F::both, true, A::showDesktop, F::disconnectOnly)
            << T::usbDisconnect << std::optional(A::showDesktop);
        QTest::newRow("both admits connect")
            << settings(false, A::panic, F::both, true, A::runShellScript, F::both) << T::usbConnect
            << std::optional(A::runShellScript);
        QTest::newRow("both admits disconnect")
            << settings(false, A::panic, F::both, true, A::runShellScript, F::both)
            << T::usbDisconnect << std::optional(A::runShellScript);
    }

    void resolution()
    {
        // The local variable hides the helper settings() inside this function.
        QFETCH(TriggerSettings, settings);
        QFETCH(TriggerType, event);
        QFETCH(std::optional<ActionType>, expected);
        // The time is simply now, since no expected value depends on it.
        QCOMPARE(settings.resolve(TriggerEvent{event, QDateTime::currentDateTimeUtc(), {}}),
                 expected);
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<TriggerSettings>("expected");
        // The two entries come in the other order, with blanks and a line break between keys, and
        // with the unknown keys "note" and "extra", which are passed over without an error.
        QTest::newRow("other writer: order, blanks, unknown keys")
            << QByteArray(R"( { "usb" : {"usbEventFilter":"disconnectOnly", "actionType":"openApp",
                 "isEnabled":true, "note":"x"}, "extra": 1,
                 "slap":{"actionType":"lockScreen","isEnabled":false,"usbEventFilter":"both"} } )")
            << triggerMapping({false, ActionType::lockScreen, USBEventFilter::both},
                              {true, ActionType::openApp, USBEventFilter::disconnectOnly});
        // Writes the defaults out in full, so changing one of them fails here: both entries on for
        // both directions, panic for a slap and playSound for USB.
        QTest::newRow("defaults")
            << QByteArray(
                   R"({"slap":{"isEnabled":true,"actionType":"panic","usbEventFilter":"both"},)"
                   R"("usb":{"isEnabled":true,"actionType":"playSound","usbEventFilter":"both"}})")
            << TriggerSettings::defaults();
    }

    void decodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(TriggerSettings, expected);
        QCOMPARE(TriggerSettings::decode(json), std::optional(expected));
    }

    void decodeFailsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The slap half is valid in every row that uses it, so the fault lies in the USB half.
        // Getting nullopt then shows that the good half is not handed out alone.
        const QByteArray slap =
            R"("slap":{"isEnabled":true,"actionType":"panic","usbEventFilter":"both"})";
        // A missing key is not filled in with a default, even though the defaults have a value for
        // it.
        QTest::newRow("missing usbEventFilter")
            << QByteArray("{" + slap + R"(,"usb":{"isEnabled":true,"actionType":"playSound"}})");
        QTest::newRow("unknown filter") << QByteArray(
            "{" + slap +
            R"(,"usb":{"isEnabled":true,"actionType":"playSound","usbEventFilter":"always"}})");
        QTest::newRow("capitalised action") << QByteArray(
            "{" + slap +
            R"(,"usb":{"isEnabled":true,"actionType":"PlaySound","usbEventFilter":"both"}})");
        // The text "true" is not taken for the boolean true.
        QTest::newRow("bool as string") << QByteArray(
            "{" + slap +
            R"(,"usb":{"isEnabled":"true","actionType":"playSound","usbEventFilter":"both"}})");
        QTest::newRow("missing usb") << QByteArray("{" + slap + "}");
        // Valid JSON, but not an object.
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("slap=panic");
    }

    void decodeFailsAsAWhole()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(TriggerSettings::decode(json), std::nullopt);
    }

    void defaultsRoundTrip()
    {
        const QByteArray encoded = TriggerSettings::defaults().encode();
        // The encoded form is compact, on one line and without blanks, although decoding accepts
        // both.
        QVERIFY(!encoded.contains('\n'));
        QVERIFY(!encoded.contains(' '));
        QCOMPARE(TriggerSettings::decode(encoded), std::optional(TriggerSettings::defaults()));
    }
};

// Needs no display: nothing tested here uses a window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TriggerVocabularyTest)
#include "tst_TriggerVocabulary.moc"
