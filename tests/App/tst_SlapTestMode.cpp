// "Test your slap" on the rig's shaken sensor: input reports written to a umockdev hidraw
// node, read by the real accelerometer reader on its thread, filtered, thresholded and
// cooled down into the coordinator, and shown by the settings window's General tab.
#include "support/Testbed.h"

#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Triggers/FakeSettlingClock.h"
#include "Triggers/HighPassFilter.h"
#include "Triggers/MockHidAccelerometer.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Views/SettingsWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Joltmate_ViewsPlugin)

namespace {

UMockdevTestbed *testbed = nullptr;

// Shakes the laptop through the node. The mock node is a byte stream where two waiting
// reports would share one read (a real hidraw node queues whole reports), so each report is
// read before the next is written. A filter of the test's own follows the same samples, so
// the test knows each one's magnitude.
class Shaker {
public:
    Shaker(const QByteArray &node, MotionSensorTrigger *sensor)
        : m_fd(umockdev_testbed_get_dev_fd(testbed, node.constData())), m_sensor(sensor)
    {}
    bool ready() const { return m_fd >= 0; }

    // One report; false when the reader did not take it.
    bool send(double x, double y, double z)
    {
        const QByteArray bytes = MockHidAccelerometer::report(x, y, z);
        const std::uint64_t before = m_sensor->magnitudes().count();
        if (::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (m_sensor->magnitudes().count() == before) {
            if (waited.elapsed() > 5000)
                return false;
            QTest::qWait(1);
        }
        double rx, ry, rz;
        MotionSensorTrigger::parseReport(reinterpret_cast<const unsigned char *>(bytes.data()),
                                         bytes.size(), &rx, &ry, &rz);
        m_magnitude = m_filter.process(rx, ry, rz);
        return true;
    }

    // Lying on the desk, z towards the ground, with the sensor's noise of a few mg, for
    // samples reports or, with ms, at least that long (a cooldown passing).
    bool rest(int samples, int ms = 0)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        for (int i = 0; i < samples || elapsed.elapsed() < ms; ++i, ++m_tick) {
            if (!send(0.004 * std::sin(m_tick * 0.7), 0.004 * std::cos(m_tick * 1.3),
                      -1 + 0.003 * std::sin(m_tick * 2.1)))
                return false;
        }
        return true;
    }

    // A slap on the palm rest: the body rings for a few samples, mostly on z, rising to its
    // peak on the second. Returns its peak magnitude, or -1 when a report was not read.
    double slap(double strength, double *firstAbove, double threshold)
    {
        double peak = 0;
        *firstAbove = 0;
        for (const double swing : {0.25, 0.7, -0.45, 0.28, -0.14, 0.06}) {
            if (!send(0.3 * swing * strength, 0, -1 + swing * strength))
                return -1;
            if (*firstAbove == 0 && m_magnitude > threshold)
                *firstAbove = m_magnitude;
            peak = std::max(peak, m_magnitude);
        }
        return peak;
    }

private:
    int m_fd;
    MotionSensorTrigger *m_sensor;
    ThreeAxisHighPassFilter m_filter{MotionSensorTrigger::filterAlpha};
    double m_magnitude = 0;
    int m_tick = 0;
};

QQuickItem *item(QQuickWindow *window, const char *name)
{
    return window->findChild<QQuickItem *>(QString::fromLatin1(name));
}

void click(QQuickWindow *window, QQuickItem *target)
{
    QVERIFY(target && target->isVisible() && target->isEnabled());
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

QString line(QQuickWindow *window)
{
    QQuickItem *text = item(window, "slapTestLine");
    return text ? text->property("text").toString() : QStringLiteral("<no line>");
}

bool loggedASlap()
{
    for (const LogEntry &entry : LogStore::shared().entries())
        if (entry.output.contains(QLatin1String("Triggered by Slap")))
            return true;
    return false;
}

} // namespace

class SlapTestModeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void measuresRealSlapsAndRunsNothingUntilItEnds()
    {
        QVERIFY2(QFile::exists(QStringLiteral("/bin/zsh")),
                 "the script action needs zsh: install the Debian package zsh");
        QString error;
        const QByteArray node = MockHidAccelerometer::add(testbed, 0, &error);
        QVERIFY2(!node.isEmpty(), qPrintable(error));

        // A slap runs a script that leaves a line in a file: whether anything ran is read
        // there, not from the coordinator.
        const QString ran = QDir::temp().filePath(QStringLiteral("ran"));
        const QString script = QDir::temp().filePath(QStringLiteral("slapped.sh"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("echo slapped >> '" + ran.toUtf8() + "'\n");
        }
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);

        PlatformServices services = PlatformServices::system();
        auto slapTestClock = std::make_shared<FakeSettlingClock>();
        services.slapTestClock = slapTestClock;
        AppViewModel vm(services);
        MotionSensorTrigger *sensor = vm.motionSensor();
        QVERIFY2(sensor->isActive(), qPrintable(vm.sourcesStatus()));
        QCOMPARE(sensor->statusDescription(), "hidraw (" + node + ")");
        vm.setShellScriptPath(script);
        vm.setTriggerSettings(TriggerSettings::defaults().with(
            QStringLiteral("slap"), TriggerSettings::defaults()
                                        .config(QStringLiteral("slap"))
                                        .withActionType(int(ActionType::runShellScript))));
        const double threshold = vm.config()->sensitivity();
        QCOMPARE(threshold, 0.2);

        SettingsWindow settings(&vm, &LogStore::shared());
        QVERIFY(settings.open());
        QQuickWindow *window = settings.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(item(window, "slapTestSwitch") && item(window, "slapTestSwitch")->isVisible());
        click(window, item(window, "slapTestSwitch"));
        QVERIFY(vm.slapTestMode());
        QCOMPARE(line(window), "Slap the laptop: nothing runs while testing.");

        Shaker shaker(node, sensor);
        QVERIFY(shaker.ready());
        QVERIFY(shaker.rest(MotionSensorTrigger::settlingSamples + 20));
        // Slaps a cooldown apart: the newest peak against the threshold, the last three kept.
        // The first crosses the threshold on its way up, well under its peak; the second is
        // too soft to trigger and is measured all the same.
        QList<double> peaks;
        for (const double strength : {1.0, 0.3, 0.6, 1.4, 0.8}) {
            double firstAbove = 0;
            const double peak = shaker.slap(strength, &firstAbove, threshold);
            QVERIFY2(peak > 0, "a report was not read");
            if (strength == 1.0)
                QVERIFY(peak > firstAbove + 0.3);
            if (strength == 0.3)
                QVERIFY(peak < threshold && peak > AppViewModel::slapTestFloor);
            peaks.prepend(peak);
            QTRY_COMPARE(vm.testedSlaps().size(), std::min<qsizetype>(peaks.size(), 3));
            QTRY_VERIFY2(std::abs(vm.testedSlaps().first() - peak) < 1e-9,
                         qPrintable(QString::number(vm.testedSlaps().first())));
            const QString verdict = peak > threshold ? QStringLiteral("would trigger")
                                                     : QStringLiteral("would not trigger");
            QTRY_COMPARE(line(window), QString::asprintf("%.2f", peaks.first()) +
                                           QString::fromUtf8("\u00a0g — ") + verdict +
                                           QString::fromUtf8(" at 0.20\u00a0g"));
            QVERIFY(shaker.rest(0, int(vm.config()->slapCooldown() * 1000) + 100));
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY(std::abs(vm.testedSlaps()[i] - peaks[i]) < 1e-9);
        // Nothing ran, nothing was logged as a trigger.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(ran));
        QVERIFY(!loggedASlap());
        QVERIFY(!vm.lastTriggerDate().isValid());

        // Just under the weakest of the last three, on the slider's hundredths.
        click(window, item(window, "applyTestedButton"));
        const double weakest = std::min({peaks[0], peaks[1], peaks[2]});
        QCOMPARE(vm.config()->sensitivity(), std::floor(weakest * 100 - 1e-9) / 100);
        QTRY_VERIFY(line(window).endsWith(QString::asprintf("%.2f", vm.config()->sensitivity()) +
                                          QString::fromUtf8("\u00a0g")));

        // Leaving the tab ends the test; back on it, the test is off.
        window->setProperty("selectedTab", 1);
        QTRY_VERIFY(!vm.slapTestMode());
        window->setProperty("selectedTab", 0);
        QTRY_VERIFY(item(window, "slapTestSwitch") && item(window, "slapTestSwitch")->isVisible());
        QCOMPARE(item(window, "slapTestSwitch")->property("checked").toBool(), false);
        QCOMPARE(line(window), "Test your slap");

        // A minute after it began, the test ends by itself, and the window shows it.
        click(window, item(window, "slapTestSwitch"));
        QVERIFY(vm.slapTestMode());
        slapTestClock->advance(59'999);
        QVERIFY(vm.slapTestMode());
        slapTestClock->advance(1);
        QVERIFY(!vm.slapTestMode());
        QTRY_COMPARE(line(window), "Test your slap");
        QCOMPARE(item(window, "slapTestSwitch")->property("checked").toBool(), false);

        // Off, a slap under the new sensitivity runs nothing; a stronger one runs the action
        // and is logged.
        double firstAbove = 0;
        QVERIFY(shaker.slap(0.3, &firstAbove, vm.config()->sensitivity()) > 0);
        QVERIFY(shaker.rest(0, int(vm.config()->slapCooldown() * 1000) + 100));
        QVERIFY(!QFile::exists(ran));
        QVERIFY(!loggedASlap());
        QVERIFY(shaker.slap(1.0, &firstAbove, vm.config()->sensitivity()) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), 10000);
        QVERIFY(loggedASlap());
        QVERIFY(vm.lastTriggerDate().isValid());
    }
};

int main(int argc, char **argv)
{
    // The testbed must exist before any thread starts.
    testbed = newTestbed();
    QGuiApplication app(argc, argv);
    SlapTestModeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SlapTestMode.moc"
