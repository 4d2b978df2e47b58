// The settings window as a screen reader meets it: the program with Qt's AT-SPI bridge on,
// on the rig's session bus with the accessibility bus (at-spi-bus-launcher), its tree walked
// over AT-SPI on every tab. Every focusable control that shows has an accessible name.
#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Views/SettingsWindow.h"
#include "support/fakes/FakeAccelerometer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr auto launcher = "/usr/libexec/at-spi-bus-launcher";
constexpr int waitMs = 20000;

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    QProcess m_bus;

public:
    // Before the application exists: Qt reads it when it sets up its bridge.
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QString::fromLatin1(launcher)),
                 "at-spi-bus-launcher is missing: install the Debian package at-spi2-core");
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import gi; gi.require_version('Atspi', '2.0')")});
        QVERIFY2(probe.waitForFinished(waitMs) && probe.exitCode() == 0,
                 "AT-SPI for Python is missing: install the Debian packages python3-gi "
                 "gir1.2-atspi-2.0");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the rig's bus (NEEDS dbus)");
        m_bus.start(QString::fromLatin1(launcher), {QStringLiteral("--launch-immediately")});
        QVERIFY(m_bus.waitForStarted());
        QVERIFY2(QTest::qWaitFor(
                     [] {
                         return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                             QStringLiteral("org.a11y.Bus"));
                     },
                     waitMs),
                 "at-spi-bus-launcher did not take org.a11y.Bus");
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        if (!m_bus.waitForFinished(5000))
            m_bus.kill();
    }

    void everyFocusableControlHasAName_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("General") << 0;
        QTest::newRow("Triggers") << 1;
        QTest::newRow("Actions") << 2;
        QTest::newRow("Logs") << 3;
    }
    void everyFocusableControlHasAName()
    {
        QFETCH(int, tab);
        PlatformServices services = PlatformServices::system();
        services.accelerometer = std::make_shared<FakeAccelerometer>();
        AppViewModel viewModel(services);
        LogStore log(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
        SettingsWindow settings(&viewModel, &log);
        QVERIFY(settings.open());
        settings.window()->setProperty("selectedTab", tab);
        QVERIFY(QTest::qWaitForWindowExposed(settings.window()));
        QTest::qWait(500);

        // The walk runs while this event loop answers it.
        QProcess walker;
        walker.start(
            QStringLiteral("/usr/bin/python3"),
            {QFINDTESTDATA("atspi-walk.py"), QString::number(QCoreApplication::applicationPid())});
        QVERIFY(walker.waitForStarted());
        QVERIFY2(QTest::qWaitFor([&] { return walker.state() == QProcess::NotRunning; }, 60000),
                 "the AT-SPI walk did not end");
        const QString out = QString::fromUtf8(walker.readAllStandardOutput());
        const QString err = QString::fromUtf8(walker.readAllStandardError());
        QVERIFY2(walker.exitCode() == 0, qPrintable(out + err));
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty() && lines.last().startsWith(QLatin1String("checked ")),
                 qPrintable(out + err));
        qInfo("%s", qPrintable(lines.last()));
        // A walk that saw nothing focusable found no bridge, not a clean window.
        QVERIFY2(lines.last().mid(8).toInt() > 3, qPrintable(out));
        QVERIFY2(lines.size() == 1, qPrintable(out));
        settings.close();
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
