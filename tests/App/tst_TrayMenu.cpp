// The tray icon's menu over the coordinator: the timed pause ends by itself, and switching
// detection elsewhere wins over it; Restore Windows only in panic mode; the picture follows
// the most pressing state.
#include "App/AppViewModel.h"
#include "App/TrayMenu.h"
#include "Config/AppConfig.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QAction *entry(QMenu *menu, int index)
{
    return menu->actions().value(index);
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
        QCOMPARE(tray.toolTip(), QStringLiteral("Joltmate: detection paused"));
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
        QTest::newRow("beyond the largest") << 96 << 64;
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
