#include "Platform/Linux/PulseOutputVolume.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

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
        QTest::newRow("above one") << 1.5f << 1.0f;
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
