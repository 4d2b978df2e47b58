/*
 * Compares the strings that MenuBarText builds with literal expected texts. Except for
 * triggerCount, each check is a pair of slots: QtTest calls the _data slot to fill a table, then
 * runs the slot of the same name once per row. QFETCH finds a column by its name and type, so a
 * column changed in one half must change in the other. The two checks that measure an age pass in
 * a fixed now, so their rows do not drift with the real clock.
 */
#include "Views/MenuBarText.h"
#include "support/TriggerMapping.h"

#include <QTest>

class MenuBarTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusLine_data()
    {
        QTest::addColumn<bool>("detection");
        QTest::addColumn<qint64>("secondsAgo"); // -1: no trigger yet
        QTest::addColumn<QString>("expected");
        // Detection off outranks the trigger's age: this row and the next expect the same text.
        QTest::newRow("detection off, with a trigger")
            << false << qint64(600) << "Detection disabled";
        QTest::newRow("detection off, none") << false << qint64(-1) << "Detection disabled";
        QTest::newRow("no trigger yet") << true << qint64(-1) << "Active — no trigger yet";
        QTest::newRow("0 s") << true << qint64(0) << "Active — last trigger: just now";
        QTest::newRow("59 s") << true << qint64(59) << "Active — last trigger: just now";
        // The first minute count. Ages are cut down to whole minutes, so 60 s and 119 s both read
        // 1 min.
        QTest::newRow("60 s") << true << qint64(60) << "Active — last trigger: 1 min ago";
        QTest::newRow("119 s") << true << qint64(119) << "Active — last trigger: 1 min ago";
        // Minutes do not roll over into hours: 10800 s / 60 = 180 min.
        QTest::newRow("3 h") << true << qint64(3 * 3600) << "Active — last trigger: 180 min ago";
        // A last trigger five hours after now, as when the clock has been set back, must not give
        // a negative count of minutes.
        QTest::newRow("future") << true << qint64(-3600 * 5) << "Active — last trigger: just now";
    }

    void statusLine()
    {
        QFETCH(bool, detection);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime(QDate(2026, 12, 18), QTime(16, 0), Qt::UTC);
        // Exactly -1 turns into an invalid QDateTime. Other negative values are real offsets:
        // -18000 gives 21:00, five hours after the 16:00 of now.
        const QDateTime last = secondsAgo == -1 ? QDateTime() : now.addSecs(-secondsAgo);
        QCOMPARE(MenuBarText::statusLine(detection, last, now), expected);
        // The em dash, with a space each side.
        if (expected.startsWith("Active"))
            QVERIFY(expected.contains(QStringLiteral(" \u2014 ")));
    }

    void lastFailure_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("expected");
        // The %1 has to come out unchanged. Text built with chained arg() calls would take it for
        // a place marker once the reason had been inserted, and overwrite it.
        const QString why = QStringLiteral("no screen locker answered (%1 is not a placeholder)");
        QTest::newRow("just now") << qint64(20) << why << "Lock Screen failed just now: " + why;
        // 125 s is 2 min and 5 s; the rest is dropped.
        QTest::newRow("minutes") << qint64(125) << why << "Lock Screen failed 2 min ago: " + why;
        QTest::newRow("future") << qint64(-600) << why << "Lock Screen failed just now: " + why;
        // An empty reason means no failure, and the whole line is empty, although an age of 0 s
        // would otherwise read as just now.
        QTest::newRow("none") << qint64(0) << QString() << QString();
    }
    void lastFailure()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, failure);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime(QDate(2026, 12, 18), QTime(16, 0), Qt::UTC);
        // There is no marker value among the ages here: -600 simply puts the failure ten minutes
        // after now.
        QCOMPARE(MenuBarText::lastFailure(QStringLiteral("Lock Screen"), failure,
                                          now.addSecs(-secondsAgo), now),
                 expected);
    }

    void trayToolTip_data()
    {
        QTest::addColumn<bool>("detection");
        QTest::addColumn<bool>("panic");
        QTest::addColumn<bool>("sensor");
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("text");
        // An invalid date stands for a pause without an end.
        const QDateTime none;
        // Local time, so the row reads the same in any time zone.
        const QDateTime until(QDate(2027, 1, 3), QTime(17, 40), Qt::LocalTime);
        QTest::newRow("active") << true << false << true << none << "Joltmate: detection active";
        QTest::newRow("paused") << false << false << true << none << "Joltmate: detection paused";
        // Only the hour and minute of the end are shown, not its date.
        QTest::newRow("paused for a while")
            << false << false << true << until << "Joltmate: detection paused until 17:40";
        QTest::newRow("no sensor")
            << true << false << false << none << "Joltmate: no accelerometer, USB triggers only";
        // The missing sensor is mentioned only while detection is on; paused, the pause wins.
        QTest::newRow("paused, no sensor")
            << false << false << false << none << "Joltmate: detection paused";
        // Every other condition is set against it here (detection off, no sensor, an end to the
        // pause), and panic mode still decides the text.
        QTest::newRow("panic first") << false << true << false << until
                                     << "Joltmate: panic mode is on (Restore Windows in the panel)";
        // An end left over once detection is on again says nothing.
        QTest::newRow("on, end left over")
            << true << false << true << until << "Joltmate: detection active";
    }
    void trayToolTip()
    {
        QFETCH(bool, detection);
        QFETCH(bool, panic);
        QFETCH(bool, sensor);
        QFETCH(QDateTime, until);
        QFETCH(QString, text);
        QCOMPARE(MenuBarText::trayToolTip(detection, panic, sensor, until), text);
    }

    void triggerCount()
    {
        const auto count = [](bool slap, bool usb) {
            // The slap's default settings serve for both triggers, since the cases differ only in
            // the enabled flags.
            TriggerConfig off = TriggerSettings::defaults().config(QStringLiteral("slap"));
            return MenuBarText::triggerCount(
                triggerMapping(off.withEnabled(slap), off.withEnabled(usb)));
        };
        QCOMPARE(count(false, false), "0/2 enabled");
        // One trigger at a time, each way round, shows that both are counted and neither stands in
        // for the other.
        QCOMPARE(count(true, false), "1/2 enabled");
        QCOMPARE(count(false, true), "1/2 enabled");
        QCOMPARE(count(true, true), "2/2 enabled");
    }

    // The panel's USB row: "Play Sound · 2 device rules", with the source note after.
    void triggerDetail_data()
    {
        QTest::addColumn<int>("rules");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        // With no rules and no note, the action's name stands alone, without a trailing dot.
        QTest::newRow("none") << 0 << ""
                              << "Play Sound";
        QTest::newRow("one") << 1 << ""
                             << "Play Sound \u00b7 1 device rule";
        QTest::newRow("two") << 2 << ""
                             << "Play Sound \u00b7 2 device rules";
        QTest::newRow("note") << 0 << "not running"
                              << "Play Sound \u00b7 not running";
        QTest::newRow("both") << 3 << "not running"
                              << "Play Sound \u00b7 3 device rules \u00b7 not running";
    }
    void triggerDetail()
    {
        QFETCH(int, rules);
        QFETCH(QString, note);
        QFETCH(QString, expected);
        // The rule text comes from deviceRuleCount, so the rows also cover its singular and
        // plural, and that 0 rules add no part to the line.
        QCOMPARE(
            MenuBarText::triggerDetail("Play Sound", MenuBarText::deviceRuleCount(rules), note),
            expected);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(MenuBarTextTest)
#include "tst_MenuBarText.moc"
