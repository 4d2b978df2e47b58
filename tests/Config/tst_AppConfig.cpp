/*
 * Checks that settings given to AppConfig reach the settings file and come back through a new
 * instance, and which values are accepted from a file edited by hand. A test typically sets values
 * on one AppConfig, then reads them through a second one or through a plain QSettings on the same
 * path, so that it sees what was stored and not what the first object remembers. The tests share
 * that one file, which is removed before each of them.
 */
#include "Config/AppConfig.h"
#include "Platform/Paths.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

class AppConfigTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so the hand-edited
    // rows start without a file too. A missing file only makes remove() return false, which does
    // not matter here.
    void init() { QFile::remove(Paths::settingsFile()); }

    void firstLaunchValues()
    {
        AppConfig config;
        // This 0.2 and the cooldown's 0.5 below are also what the rejected rows of
        // handEditedMeasures() expect, so a changed default has to be changed in both places.
        QCOMPARE(config.sensitivity(), 0.2);
        QCOMPARE(config.detectionEnabled(), true);
        QCOMPARE(config.slapCooldown(), 0.5);
        QCOMPARE(config.soundFilePath(), QString());
        QCOMPARE(config.shellScriptPath(), QString());
        QCOMPARE(config.appleScriptFilePath(), QString());
        QCOMPARE(config.appleScriptInlineText(), QString());
        QCOMPARE(config.appleScriptSourceIsFile(), true);
        QCOMPARE(config.openAppPath(), QString());
        QCOMPARE(config.openAppBundleID(), QString());
        QVERIFY(!config.detectionPausedUntil().isValid());
        // Registered defaults are never written.
        QVERIFY(!QFile::exists(Paths::settingsFile()));
    }

    void valuesSurviveANewInstance()
    {
        {
            // Scoped so that this instance is destroyed, and its values written out, before the
            // next one reads them.
            AppConfig config;
            config.setSensitivity(0.35);
            config.setDetectionEnabled(false);
            config.setSlapCooldown(1.25);
            config.setShellScriptPath(QStringLiteral("/tmp/a b/$(x).sh"));
            // The line break, quotes, equals sign, semicolon and hash have a meaning of their own
            // in an INI file, so the text survives only if it is escaped on writing.
            config.setAppleScriptInlineText(QStringLiteral("line 1\nline \"2\" = ; #"));
            config.setAppleScriptSourceIsFile(false);
            config.setOpenAppBundleID(QStringLiteral("org.example.App"));
            config.setDetectionPausedUntil(
                QDateTime(QDate(2027, 1, 3), QTime(17, 40, 5, 250), Qt::OffsetFromUTC, 3600));
        }
        AppConfig next;
        // 17:40:05.250 at one hour ahead of UTC is 16:40:05.250 UTC. QDateTime compares instants,
        // so the stored offset is free to differ, but the 250 milliseconds must not be lost.
        QCOMPARE(next.detectionPausedUntil(),
                 QDateTime(QDate(2027, 1, 3), QTime(16, 40, 5, 250), Qt::UTC));
        QCOMPARE(next.sensitivity(), 0.35);
        QCOMPARE(next.detectionEnabled(), false);
        QCOMPARE(next.slapCooldown(), 1.25);
        QCOMPARE(next.shellScriptPath(), QStringLiteral("/tmp/a b/$(x).sh"));
        QCOMPARE(next.appleScriptInlineText(), QStringLiteral("line 1\nline \"2\" = ; #"));
        QCOMPARE(next.appleScriptSourceIsFile(), false);
        QCOMPARE(next.openAppBundleID(), QStringLiteral("org.example.App"));
    }

    // Not paused is no key at all, as in files from before the key.
    void endedPauseLeavesNoKey()
    {
        AppConfig config;
        // A pause is written first, so that the check after clearing shows a key being removed and
        // not one that never existed.
        config.setDetectionPausedUntil(QDateTime::currentDateTimeUtc());
        // QSettings objects on the same file within one process share their data, so this one sees
        // the change although config is still open.
        QVERIFY(QSettings(Paths::settingsFile(), QSettings::NativeFormat)
                    .contains(QStringLiteral("detectionPausedUntil")));
        QSignalSpy changed(&config, &AppConfig::detectionPausedUntilChanged);
        config.setDetectionPausedUntil({});
        QCOMPARE(changed.size(), 1);
        QVERIFY(!QSettings(Paths::settingsFile(), QSettings::NativeFormat)
                     .contains(QStringLiteral("detectionPausedUntil")));
        QVERIFY(!AppConfig().detectionPausedUntil().isValid());
    }

    void emptyStringStaysEmpty()
    {
        {
            AppConfig config;
            config.setSoundFilePath(QStringLiteral("/x.mp3"));
            config.setSoundFilePath(QString());
        }
        AppConfig next;
        QVERIFY(next.soundFilePath().isEmpty());
        // Written as an empty string, not removed, so the path set before does not return.
        const QSettings stored(Paths::settingsFile(), QSettings::NativeFormat);
        // Needed beside the comparison below, because a missing key would also read as an empty
        // string.
        QVERIFY(stored.contains(QStringLiteral("soundFilePath")));
        QCOMPARE(stored.value(QStringLiteral("soundFilePath")).toString(), QString(""));
    }

    void equalAssignmentWritesButDoesNotNotify()
    {
        AppConfig config;
        QSignalSpy changed(&config, &AppConfig::sensitivityChanged);
        config.setSensitivity(0.3);
        QCOMPARE(changed.size(), 1);

        // Another writer changes the file; assigning the same value again writes it back.
        {
            QSettings other(Paths::settingsFile(), QSettings::NativeFormat);
            other.setValue(QStringLiteral("sensitivity"), 0.45);
        }
        // The file now says 0.45 while config still holds 0.3. No signal is due, as its value does
        // not change, yet the write must happen: a setter that returned early on an equal value
        // would leave 0.45 for the next instance.
        config.setSensitivity(0.3);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(AppConfig().sensitivity(), 0.3);
    }

    // Hand-edited: a value that is not a finite number of zero or more gives the default,
    // with one warning naming it; any other value is kept as it is.
    void handEditedMeasures_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<double>("sensitivity");
        QTest::addColumn<double>("cooldown");
        QTest::addColumn<int>("warnings");
        // The same text goes to both keys, so a rejected value is expected to give two warnings,
        // one for each.
        QTest::newRow("nan") << QByteArray("nan") << 0.2 << 0.5 << 2;
        QTest::newRow("inf") << QByteArray("inf") << 0.2 << 0.5 << 2;
        QTest::newRow("-inf") << QByteArray("-inf") << 0.2 << 0.5 << 2;
        QTest::newRow("-1") << QByteArray("-1") << 0.2 << 0.5 << 2;
        QTest::newRow("1e308, finite") << QByteArray("1e308") << 1e308 << 1e308 << 0;
        QTest::newRow("0") << QByteArray("0") << 0.0 << 0.0 << 0;
        // Text that does not parse as a number gives the defaults as well, but silently.
        QTest::newRow("not a number at all") << QByteArray("fast") << 0.2 << 0.5 << 0;
    }
    void handEditedMeasures()
    {
        QFETCH(QByteArray, written);
        QFETCH(double, sensitivity);
        QFETCH(double, cooldown);
        QFETCH(int, warnings);
        // QFile does not create missing folders, and no AppConfig has run yet in this row that
        // might have done so.
        QDir().mkpath(QFileInfo(Paths::settingsFile()).absolutePath());
        QFile file(Paths::settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QSettings keeps a parsed file until its time or size changes: rows written within
        // the same moment with values of one length ("nan", "inf") would read the last row's.
        // A line of a length of its own per row makes each file differ in size.
        static int round = 0;
        // For example, "nan" in the first row adds 6 bytes for the two values and 1 for the
        // filler, "inf" in the second 6 and 2, so the size changes between them.
        file.write("[General]\nsensitivity=" + written + "\nslapCooldown=" + written +
                   "\nrow=" + QByteArray(++round, 'x') + "\n");
        file.close();
        LogCapture log;
        AppConfig config;
        QCOMPARE(config.sensitivity(), sensitivity);
        QCOMPARE(config.slapCooldown(), cooldown);
        QStringList said;
        for (const LogCapture::Line &line : log.lines())
            if (line.type == QtWarningMsg && line.category == "com.joltmate.AppConfig")
                said << line.message;
        // Also guards the indexing below: where warnings are expected there are two, so said[0]
        // and said[1] exist.
        QCOMPARE(said.size(), warnings);
        if (warnings > 0) {
            QVERIFY2(said[0].contains("sensitivity") && said[0].contains(written) &&
                         said[0].contains("0.2"),
                     qPrintable(said[0]));
            QVERIFY2(said[1].contains("slapCooldown"), qPrintable(said[1]));
        }
    }

    void valuesOutsideSliderRangesAreKept()
    {
        // Neither the setters nor a new instance may clamp: 7.5 and 0 have to come back as they
        // were given.
        AppConfig config;
        config.setSensitivity(7.5);
        config.setSlapCooldown(0);
        AppConfig next;
        QCOMPARE(next.sensitivity(), 7.5);
        QCOMPARE(next.slapCooldown(), 0.0);
    }
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "tst_AppConfig.moc"
