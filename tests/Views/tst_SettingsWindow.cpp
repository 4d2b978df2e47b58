// The window's lifecycle: created on open with General selected, destroyed with its QML
// engine on close, and opened afresh after that. (The library pages closing gives back are
// measured by the settings window benchmark.)
#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Views/SettingsWindow.h"
#include "support/fakes/FakeAccelerometer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestSettingsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openCloseOpen()
    {
        PlatformServices services = PlatformServices::system();
        services.accelerometer = std::make_shared<FakeAccelerometer>();
        AppViewModel viewModel(services);
        LogStore log(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
        SettingsWindow settings(&viewModel, &log);

        QVERIFY(settings.open());
        QPointer<QQuickWindow> first = settings.window();
        QPointer<QQmlEngine> engine = settings.engine();
        QVERIFY(first);
        QCOMPARE(first->property("selectedTab").toInt(), 0);
        QCOMPARE(first->size(), QSize(1060, 780));
        QCOMPARE(first->minimumSize(), QSize(864, 540));
        // A second open() raises the same window.
        QVERIFY(settings.open());
        QCOMPARE(settings.window(), first.data());
        first->setProperty("selectedTab", 3);
        QVERIFY(!first->grabWindow().isNull());

        QSignalSpy closed(&settings, &SettingsWindow::closed);
        settings.close();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!settings.isOpen());
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!engine);
        // The window opens and draws as before.
        QVERIFY(settings.open());
        QVERIFY(settings.window());
        QCOMPARE(settings.window()->property("selectedTab").toInt(), 0);
        settings.window()->setProperty("selectedTab", 3);
        QVERIFY(!settings.window()->grabWindow().isNull());

        // Told there is no tray, the open window and every later one know it.
        QCOMPARE(settings.window()->property("hasTray").toBool(), true);
        settings.setHasTray(false);
        QCOMPARE(settings.window()->property("hasTray").toBool(), false);
        settings.close();
        QVERIFY(settings.open());
        QCOMPARE(settings.window()->property("hasTray").toBool(), false);
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_SettingsWindow.moc"
