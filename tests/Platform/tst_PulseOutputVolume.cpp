#include "Platform/Linux/Audio/PulseOutputVolume.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

// The null sink's per-channel volumes as pactl reports them, in percent.
QList<int> pactlPercents()
{
    QProcess pactl;
    pactl.start("pactl", {"get-sink-volume", "nullsink"});
    pactl.waitForFinished(5000);
    const QString out = QString::fromUtf8(pactl.readAllStandardOutput()).section('\n', 0, 0);
    QList<int> percents;
    for (const auto &m : QRegularExpression("(\\d+)%").globalMatch(out))
        percents << m.captured(1).toInt();
    return percents;
}

pid_t rigPulsePid()
{
    QFile file(qEnvironmentVariable("JOLTMATE_RIG_ROOT") + QStringLiteral("/pulse.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(file.readAll().trimmed().toInt());
}

// kill() returns before the signal has stopped every thread: a request sent in between can
// still be answered. Waits until each thread of pid shows the stopped state.
bool waitUntilStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    return QTest::qWaitFor(
        [&tasks] {
            const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString &thread : threads) {
                QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
                if (!stat.open(QIODevice::ReadOnly))
                    return false;
                // The state follows the parenthesised command name.
                const QByteArray line = stat.readAll();
                const qsizetype close = line.lastIndexOf(')');
                if (close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'T')
                    return false;
            }
            return !threads.isEmpty();
        },
        2000);
}

} // namespace

class PulseOutputVolumeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesEveryChannelAndReadsBack_data()
    {
        QTest::addColumn<float>("written");
        QTest::addColumn<float>("read");
        QTest::newRow("0.37") << 0.37f << 0.37f;
        QTest::newRow("mute") << 0.0f << 0.0f;
        // Sound servers allow up to 150 %: a level the user set there is kept.
        QTest::newRow("above one") << 1.3f << 1.3f;
        QTest::newRow("the servers' ceiling") << 1.5f << 1.5f;
        QTest::newRow("above the ceiling") << 2.0f << 1.5f;
        QTest::newRow("below zero") << -0.2f << 0.0f;
    }
    void writesEveryChannelAndReadsBack()
    {
        QFETCH(float, written);
        QFETCH(float, read);
        PulseOutputVolume volume;
        QVERIFY2(volume.setMainVolume(written), "PulseAudio with a default sink is needed");
        const auto level = volume.mainVolume();
        QVERIFY(level);
        QVERIFY2(std::abs(*level - read) < 1e-4, qPrintable(QString::number(*level)));
        const QList<int> percents = pactlPercents();
        QVERIFY(percents.size() >= 2);
        for (const int p : percents)
            QCOMPARE(p, qRound(read * 100));
    }

    // A server that stops answering for longer than the timeout and then answers late: the
    // late replies must not reach queries that are gone, and the next call works again.
    void aStalledServerAnsweringLateCorruptsNothing()
    {
        const pid_t server = rigPulsePid();
        QVERIFY2(server > 0, "run under the rig with NEEDS pulse (no pulse.pid)");
        PulseOutputVolume volume;
        QVERIFY(volume.setMainVolume(0.5f));
        QCOMPARE(::kill(server, SIGSTOP), 0);
        QVERIFY2(waitUntilStopped(server), "the sound server did not stop");
        bool resumed = false;
        QTimer::singleShot(3000, Qt::PreciseTimer,
                           [server, &resumed] { resumed = ::kill(server, SIGCONT) == 0; });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!volume.mainVolume()); // times out
        QVERIFY(clock.elapsed() < 3000);
        // While stopped, a fresh connection times out as well, and as quickly.
        const qint64 second = clock.elapsed();
        QVERIFY(!volume.mainVolume());
        QVERIFY2(clock.elapsed() - second < 2500, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(resumed, 5000); // the server answers again
        for (int i = 0; i < 20; ++i) {
            QVERIFY(volume.setMainVolume(0.25f + 0.01f * float(i)));
            const auto level = volume.mainVolume();
            QVERIFY(level);
            QVERIFY2(std::abs(*level - (0.25f + 0.01f * float(i))) < 1e-4,
                     qPrintable(QString::number(*level)));
        }
    }

    void noServerIsNoDevice()
    {
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
        PulseOutputVolume volume;
        QVERIFY(!volume.mainVolume());
        QVERIFY(!volume.setMainVolume(0.5f));
        qputenv("PULSE_SERVER", server);
    }
};

QTEST_GUILESS_MAIN(PulseOutputVolumeTest)
#include "tst_PulseOutputVolume.moc"
