// The tray icon's menu over the coordinator: the timed pause ends by itself, and switching
// detection elsewhere wins over it; Restore Windows only in panic mode; the picture follows
// the most pressing state. The pause's end is kept in the settings file: a restart within
// the hour stays paused until it ends.
#include "App/AppViewModel.h"
#include "App/TrayMenu.h"
#include "Config/AppConfig.h"
#include "Platform/Paths.h"

#include "support/fakes/FakeSleepMonitor.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QAction *entry(QMenu *menu, int index)
{
    return menu->actions().value(index);
}

// The settings file as the next start reads it.
QVariant stored(const char *key)
{
    return QSettings(Paths::settingsFile(), QSettings::NativeFormat).value(QLatin1String(key));
}

QDateTime storedPauseEnd()
{
    return QDateTime::fromString(stored("detectionPausedUntil").toString(), Qt::ISODateWithMs);
}

} // namespace

class TrayMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pauseEndsByItself()
    {
        AppViewModel viewModel;
        viewModel.config()->setDetectionEnabled(true);
        TrayMenu tray(&viewModel, 300ms);
        QCOMPARE(entry(tray.menu(), 0)->text(), QStringLiteral("Pause Detection for 1 Hour"));
        QSignalSpy changed(&tray, &TrayMenu::stateChanged);
        entry(tray.menu(), 0)->trigger();
        QVERIFY(!viewModel.config()->detectionEnabled());
        QVERIFY(tray.isTimedPause());
        QCOMPARE(tray.state(), TrayMenu::State::paused);
        QVERIFY2(tray.toolTip().startsWith(QStringLiteral("Joltmate: detection paused until ")),
                 qPrintable(tray.toolTip()));
        QCOMPARE(entry(tray.menu(), 0)->text(), QStringLiteral("Resume Detection"));
        QVERIFY(!changed.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(viewModel.config()->detectionEnabled(), 5000);
        QCOMPARE(entry(tray.menu(), 0)->text(), QStringLiteral("Pause Detection for 1 Hour"));
        QVERIFY(tray.state() != TrayMenu::State::paused);
    }

    void resumeFromTheMenuEndsThePause()
    {
        AppViewModel viewModel;
        viewModel.config()->setDetectionEnabled(true);
        TrayMenu tray(&viewModel, 300ms);
        tray.pauseForAWhile();
        entry(tray.menu(), 0)->trigger();
        QVERIFY(viewModel.config()->detectionEnabled());
        QVERIFY(!tray.isTimedPause());
    }

    // Detection switched on during the pause and off again (General tab) stays off: the
    // hour no longer applies.
    void switchedElsewhereTheHourNoLongerApplies()
    {
        AppViewModel viewModel;
        viewModel.config()->setDetectionEnabled(true);
        TrayMenu tray(&viewModel, 300ms);
        tray.pauseForAWhile();
        viewModel.config()->setDetectionEnabled(true);
        QVERIFY(!tray.isTimedPause());
        viewModel.config()->setDetectionEnabled(false);
        QTest::qWait(600);
        QVERIFY(!viewModel.config()->detectionEnabled());
        QCOMPARE(entry(tray.menu(), 0)->text(), QStringLiteral("Resume Detection"));
    }

    // Quit (or logged out) during the hour: the next start is paused until the same end,
    // and switches detection on by itself when it comes.
    void pauseSurvivesARestart()
    {
        QDateTime end;
        {
            AppViewModel viewModel;
            viewModel.config()->setDetectionEnabled(true);
            TrayMenu tray(&viewModel);
            const QDateTime before = QDateTime::currentDateTimeUtc();
            entry(tray.menu(), 0)->trigger();
            end = storedPauseEnd();
            QVERIFY2(end.isValid(), qPrintable(stored("detectionPausedUntil").toString()));
            QVERIFY(qAbs(before.addSecs(3600).msecsTo(end)) < 5000);
            QCOMPARE(stored("detectionEnabled").toBool(), false);
        }
        {
            AppViewModel viewModel;
            TrayMenu tray(&viewModel);
            QVERIFY(!viewModel.config()->detectionEnabled());
            QVERIFY(tray.isTimedPause());
            QCOMPARE(viewModel.config()->detectionPausedUntil(), end);
            QCOMPARE(entry(tray.menu(), 0)->text(), QStringLiteral("Resume Detection"));
            QVERIFY2(tray.toolTip().startsWith(QStringLiteral("Joltmate: detection paused until ")),
                     qPrintable(tray.toolTip()));
            // A short pause this time, to see the next start end it.
            tray.resume();
            QVERIFY(!stored("detectionPausedUntil").isValid());
            viewModel.pauseDetection(1500ms);
        }
        AppViewModel viewModel;
        TrayMenu tray(&viewModel);
        QVERIFY(!viewModel.config()->detectionEnabled());
        QVERIFY(tray.isTimedPause());
        QTRY_VERIFY_WITH_TIMEOUT(viewModel.config()->detectionEnabled(), 5000);
        QVERIFY(!tray.isTimedPause());
        QVERIFY(!stored("detectionPausedUntil").isValid());
        QCOMPARE(stored("detectionEnabled").toBool(), true);
    }

    // What a start makes of the stored pause. endIn: seconds from now, written as UTC
    // unless the row writes its own text.
    void storedPauseAtStart_data()
    {
        QTest::addColumn<bool>("detectionOn");
        QTest::addColumn<int>("endIn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("timed");
        // The end read back (seconds from now); -1: no end kept.
        QTest::addColumn<int>("endsIn");
        QTest::newRow("half an hour left") << false << 1800 << "" << true << true << 1800;
        QTest::newRow("written with an offset")
            << false << 1800 << "offset" << true << true << 1800;
        QTest::newRow("ended while not running") << false << -60 << "" << false << false << -1;
        // Set back by five hours since the pause began: one hour at most, from now.
        QTest::newRow("clock set back") << false << 5 * 3600 << "" << true << true << 3600;
        QTest::newRow("not a time") << false << 0 << "soon" << false << false << -1;
        // An older version, which knows no end, switched detection on.
        QTest::newRow("detection on") << true << 1800 << "" << false << false << -1;
        // Off on the General tab, no end: off until switched on.
        QTest::newRow("no end, detection off") << false << 0 << "absent" << true << false << -1;
    }
    void storedPauseAtStart()
    {
        QFETCH(bool, detectionOn);
        QFETCH(int, endIn);
        QFETCH(QString, text);
        QFETCH(bool, paused);
        QFETCH(bool, timed);
        QFETCH(int, endsIn);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        {
            QSettings file(Paths::settingsFile(), QSettings::NativeFormat);
            file.clear();
            file.setValue(QStringLiteral("detectionEnabled"), detectionOn);
            const QDateTime end = now.addSecs(endIn);
            if (text == QLatin1String("offset"))
                file.setValue(QStringLiteral("detectionPausedUntil"),
                              end.toOffsetFromUtc(2 * 3600).toString(Qt::ISODate));
            else if (text.isEmpty())
                file.setValue(QStringLiteral("detectionPausedUntil"),
                              end.toString(Qt::ISODateWithMs));
            else if (text != QLatin1String("absent"))
                file.setValue(QStringLiteral("detectionPausedUntil"), text);
        }
        AppViewModel viewModel;
        TrayMenu tray(&viewModel);
        QCOMPARE(!viewModel.config()->detectionEnabled(), paused);
        QCOMPARE(tray.isTimedPause(), timed);
        QCOMPARE(tray.state() == TrayMenu::State::paused, paused);
        if (endsIn < 0) {
            QVERIFY(!stored("detectionPausedUntil").isValid());
            QVERIFY(!viewModel.config()->detectionPausedUntil().isValid());
            return;
        }
        const QDateTime end = storedPauseEnd();
        QCOMPARE(viewModel.config()->detectionPausedUntil(), end);
        QVERIFY2(qAbs(now.addSecs(endsIn).msecsTo(end)) < 5000, qPrintable(end.toString()));
    }

    // The timer stands still while the system sleeps: an end passed meanwhile ends the
    // pause on waking. (The stored end moved back stands for the hour slept through.)
    void pauseEndedDuringSleepEndsOnWaking()
    {
        PlatformServices services = PlatformServices::system();
        auto monitor = std::make_shared<FakeSleepMonitor>();
        services.sleepMonitor = monitor;
        AppViewModel viewModel(services);
        viewModel.config()->setDetectionEnabled(true);
        viewModel.pauseDetection();
        monitor->announce(true);
        viewModel.config()->setDetectionPausedUntil(QDateTime::currentDateTimeUtc().addSecs(-1));
        QVERIFY(!viewModel.config()->detectionEnabled());
        monitor->announce(false);
        QVERIFY(viewModel.config()->detectionEnabled());
        QVERIFY(!viewModel.isDetectionPauseTimed());
    }

    void restoreWindowsOnlyInPanicMode()
    {
        AppViewModel viewModel;
        viewModel.config()->setDetectionEnabled(false);
        TrayMenu tray(&viewModel);
        QAction *restore = entry(tray.menu(), 1);
        QCOMPARE(restore->text(), QStringLiteral("Restore Windows"));
        QVERIFY(!restore->isVisible());
        viewModel.setIsPanicActive(true);
        QVERIFY(restore->isVisible());
        // Panic mode is the more pressing state, paused or not.
        QCOMPARE(tray.state(), TrayMenu::State::panic);
        viewModel.setIsPanicActive(false);
        QVERIFY(!restore->isVisible());
        QCOMPARE(tray.state(), TrayMenu::State::paused);
    }

    void everyStateHasAPicture()
    {
        for (const auto state : {TrayMenu::State::active, TrayMenu::State::paused,
                                 TrayMenu::State::panic, TrayMenu::State::noSensor}) {
            const QImage picture = TrayMenu::iconOf(state).pixmap(24, 24).toImage();
            const std::unique_ptr<char[]> name(QTest::toString(state));
            QVERIFY2(!picture.isNull(), name.get());
        }
        // The badges differ from the plain icon where they sit (bottom right).
        const QImage plain = TrayMenu::iconOf(TrayMenu::State::active).pixmap(24).toImage();
        const QImage panic = TrayMenu::iconOf(TrayMenu::State::panic).pixmap(24).toImage();
        QVERIFY2(plain.pixel(15, 21) != panic.pixel(15, 21),
                 qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(plain.pixel(15, 21), 0, 16)
                                .arg(panic.pixel(15, 21), 0, 16)
                                .arg(plain.width())));
    }

    // A tray asks for whatever its panel is high: a drawn size as it is, another scaled down
    // from the next larger one, and beyond the largest the largest; every one visible.
    void aPictureComesAtAnySizeAsked_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("given");
        QTest::newRow("drawn") << 22 << 22;
        QTest::newRow("between two") << 26 << 26;
        QTest::newRow("below the smallest") << 12 << 12;
        QTest::newRow("beyond the largest") << 200 << 128;
    }
    void aPictureComesAtAnySizeAsked()
    {
        QFETCH(int, asked);
        QFETCH(int, given);
        const QIcon icon = TrayMenu::iconOf(TrayMenu::State::active);
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(given, given));
        const QImage picture = icon.pixmap(asked, asked).toImage();
        QCOMPARE(picture.size(), QSize(given, given));
        // The white hand in the middle, on a transparent corner.
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        QVERIFY(qAlpha(picture.pixel(given / 2, given / 2)) > 0);
    }
};

QTEST_MAIN(TrayMenuTest)
#include "tst_TrayMenu.moc"
