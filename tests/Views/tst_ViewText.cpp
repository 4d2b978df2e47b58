/*
 * Checks the pure text and value helpers behind the views: log times and counts, the hero
 * subtitle, titles, badges, edited copies of trigger settings, desktop entry names and the sensor
 * status line. Most tests are tables: a slot ending in _data adds named rows, and Qt Test runs the
 * slot of the same base name once per row, which fetches the columns and compares the result with
 * the expected text. Times are passed in as fixed values, so results do not depend on the clock.
 * No state is shared between the tests, so they can run alone or in any order.
 */
#include "Config/AppConfig.h"
#include "Core/TriggerSettings.h"
#include "Platform/Linux/Desktop/DesktopEntry.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Views/SourceStatus.h"
#include "Views/ViewText.h"

#include <QTest>
#include <QTimeZone>

class TestViewText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Today's entries by their time; any other day's with their date in front.
    void logTime_data()
    {
        // A column's name and type must match the QFETCH in logTime(), and the values of a row are
        // streamed in the order the columns are added.
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        // The rows are worked out against this moment, which logTime() builds again for itself, so
        // the two must change together.
        const QDateTime now(QDate(2027, 1, 3), QTime(13, 5, 0));
        QTest::newRow("today") << QDateTime(QDate(2027, 1, 3), QTime(0, 0, 1)) << "00:00:01";
        QTest::newRow("just before midnight")
            << QDateTime(QDate(2027, 1, 2), QTime(23, 59, 59)) << "2027-01-02 23:59:59";
        // Day, month and time equal those of now and only the year differs, so a comparison that
        // left out the year would fail here.
        QTest::newRow("a year ago")
            << QDateTime(QDate(2026, 1, 3), QTime(13, 5, 0)) << "2026-01-03 13:05:00";
        // A later date is treated like an earlier one: the test is for the same day, not for age.
        QTest::newRow("tomorrow (a clock set back)")
            << QDateTime(QDate(2027, 1, 4), QTime(8, 0, 0)) << "2027-01-04 08:00:00";
    }
    void logTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        const QDateTime now(QDate(2027, 1, 3), QTime(13, 5, 0));
        QCOMPARE(ViewText::logTime(time, now), text);
    }

    void logCount_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << 1 << false << "1 log entry";
        QTest::newRow("two") << 2 << 2 << false << "2 log entries";
        // The total picks the noun, not the number shown: 0 of 12 takes the plural.
        QTest::newRow("filtered") << 12 << 0 << true << "0 of 12 log entries";
        // An active filter keeps the "of" form even when it hides nothing, and a total of 1 keeps
        // the singular.
        QTest::newRow("filtered one") << 1 << 1 << true << "1 of 1 log entry";
    }
    void logCount()
    {
        QFETCH(int, total);
        QFETCH(int, shown);
        QFETCH(bool, filtering);
        QFETCH(QString, text);
        QCOMPARE(ViewText().logCount(total, shown, filtering), text);
    }

    void heroSubtitle_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("msAgo"); // -1: no trigger yet
        QTest::addColumn<QString>("text");
        QTest::newRow("disabled, no trigger")
            << false << qint64(-1) << "Turn on detection to listen for slap and USB events.";
        // Detection being off wins over the last trigger: 5 seconds ago would otherwise read "just
        // now".
        QTest::newRow("disabled, recent trigger")
            << false << qint64(5000) << "Turn on detection to listen for slap and USB events.";
        QTest::newRow("no trigger yet") << true << qint64(-1) << "Active - no trigger yet.";
        QTest::newRow("0 s") << true << qint64(0) << "Last trigger: just now.";
        // Minutes are cut, not rounded: 59900 ms is still under one full minute, and 3599 s below
        // gives 59, not 60.
        QTest::newRow("59.9 s") << true << qint64(59900) << "Last trigger: just now.";
        QTest::newRow("60 s") << true << qint64(60000) << "Last trigger: 1 min ago.";
        QTest::newRow("3599 s") << true << qint64(3599000) << "Last trigger: 59 min ago.";
        // There is no hour unit: 10800000 ms / 60000 = 180 minutes.
        QTest::newRow("3 h") << true << qint64(3 * 3600 * 1000) << "Last trigger: 180 min ago.";
        // A last trigger later than now, as after the clock is set back, must not show a negative
        // age.
        QTest::newRow("in the future") << true << qint64(-90000) << "Last trigger: just now.";
    }
    void heroSubtitle()
    {
        QFETCH(bool, enabled);
        QFETCH(qint64, msAgo);
        QFETCH(QString, text);
        // A fixed instant in UTC keeps the ages exact whatever the machine's time zone.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1800000000000, QTimeZone::utc());
        // -1 stands for no trigger; the future case is 90 s ahead.
        const QDateTime last = msAgo == -1       ? QDateTime()
                               : msAgo == -90000 ? now.addSecs(90)
                                                 : now.addMSecs(-msAgo);
        QCOMPARE(ViewText::heroSubtitle(enabled, last, now), text);
    }

    void titlesAndOrder()
    {
        QCOMPARE(ViewText::actionTitle(ActionType::runShellScript), QStringLiteral("Shell Script"));
        QCOMPARE(ViewText::actionTitle(ActionType::runAppleScript), QStringLiteral("Run Script"));
        // The whole list is compared, so a new, missing or moved action in the picker fails here.
        QCOMPARE(ViewText::actionPickerOrder(),
                 (QList<ActionType>{ActionType::panic, ActionType::playSound,
                                    ActionType::showDesktop, ActionType::captureScreenshot,
                                    ActionType::lockScreen, ActionType::openApp,
                                    ActionType::runShellScript, ActionType::runAppleScript}));
        QCOMPARE(ViewText::filterTitle(USBEventFilter::disconnectOnly),
                 QStringLiteral("Removal only"));
        ViewText text;
        // The int overload takes numbers that match no action and answers with an empty string.
        QCOMPARE(text.actionTitle(99), QString());
    }

    void badgesUseCFormats_data()
    {
        QTest::addColumn<double>("sensitivity");
        QTest::addColumn<double>("cooldown");
        QTest::addColumn<QString>("sensitivityText");
        QTest::addColumn<QString>("cooldownText");
        QTest::newRow("defaults") << 0.2 << 0.5 << "Sensitivity 0.20g"
                                  << "Cooldown 0.5s";
        QTest::newRow("two decimals, one decimal") << 0.35 << 2.0 << "Sensitivity 0.35g"
                                                   << "Cooldown 2.0s";
        // Values are shown as they are, not clamped: 0.7 stays 0.70. One decimal rounds 0.05 up to
        // 0.1, as the nearest double lies just above 0.05.
        QTest::newRow("outside the slider") << 0.7 << 0.05 << "Sensitivity 0.70g"
                                            << "Cooldown 0.1s";
    }
    void badgesUseCFormats()
    {
        QFETCH(double, sensitivity);
        QFETCH(double, cooldown);
        ViewText text;
        // QTEST fetches the expected column by its name, so the two text columns need no QFETCH.
        QTEST(text.sensitivityBadge(sensitivity), "sensitivityText");
        QTEST(text.cooldownBadge(cooldown), "cooldownText");
    }

    void changedCopiesLeaveTheRestAlone()
    {
        const TriggerSettings defaults = TriggerSettings::defaults();
        const QString slap = QStringLiteral("slap");
        const QString usb = QStringLiteral("usb");
        // The edit goes through two copies: one of the usb config with the new action, then one of
        // the settings holding it. The defaults stay usable as the reference below.
        const TriggerSettings changed =
            defaults.with(usb, defaults.config(usb).withActionType(int(ActionType::lockScreen)));
        QCOMPARE(changed.config(slap), defaults.config(slap));
        QCOMPARE(changed.config(usb).actionType, ActionType::lockScreen);
        // Within the edited config, the fields other than the action must carry over.
        QCOMPARE(changed.config(usb).isEnabled, defaults.config(usb).isEnabled);
        // Out of range: unchanged.
        QCOMPARE(defaults.config(slap).withActionType(42), defaults.config(slap));
        QCOMPARE(defaults.config(usb).withUsbEventFilter(-1), defaults.config(usb));
    }

    void localizedName_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        // The encoding after the dot is ignored, and de_AT is preferred to the plain de that would
        // also fit.
        QTest::newRow("country match") << "de_AT.UTF-8"
                                       << "Rechner (AT)";
        // There is no de_DE entry, so the country is dropped and de matches.
        QTest::newRow("language fallback") << "de_DE.UTF-8"
                                           << "Rechner";
        // Dropping the country keeps the modifier: sr_RS@latin finds sr@latin.
        QTest::newRow("modifier") << "sr_RS@latin"
                                  << "Kalkulator";
        // With no entry for the language, the unlocalized name is used.
        QTest::newRow("unknown") << "fr_FR.UTF-8"
                                 << "Calculator";
        QTest::newRow("C") << "C"
                           << "Calculator";
    }
    void localizedName()
    {
        QFETCH(QString, locale);
        DesktopEntry entry;
        entry.name = QStringLiteral("Calculator");
        entry.localizedNames = {{QStringLiteral("de"), QStringLiteral("Rechner")},
                                {QStringLiteral("de_AT"), QStringLiteral("Rechner (AT)")},
                                {QStringLiteral("sr@latin"), QStringLiteral("Kalkulator")}};
        QTEST(entry.localizedName(locale), "name");
    }

    void sourceStatusLine_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("line");
        QTest::newRow("running") << true << true << "hidraw device /dev/hidraw3"
                                 << "Running: hidraw device /dev/hidraw3";
        // With detection off the description is left out, whatever it says.
        QTest::newRow("detection off") << false << false << "whatever"
                                       << "Not running: detection is off.";
        // This description brings no access hint, so the line ends with it.
        QTest::newRow("no device") << true << false << "No accelerometer found."
                                   << "Not running: No accelerometer found.";
        // "Permission denied" in the description brings the hint, joined on after a space.
        QTest::newRow("access denied")
            << true << false << "hidraw device /dev/hidraw3 cannot be opened: Permission denied"
            << "Not running: hidraw device /dev/hidraw3 cannot be opened: Permission denied "
               "Grant read access to the accelerometer (install Joltmate's udev rule, then log "
               "in again), then restart.";
    }
    void sourceStatusLine()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, running);
        QFETCH(QString, description);
        // The hint is derived from the same description, so a row covers accessHint() and
        // describe() together.
        QTEST(SourceStatus::describe(enabled, running, description,
                                     MotionSensorTrigger::accessHint(description)),
              "line");
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestViewText)
#include "tst_ViewText.moc"
