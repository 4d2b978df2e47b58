/*
 * Exercises AppConfig against the settings file at Paths::settingsFile(), which all tests here
 * share and init() deletes before each one. Values are set through one instance and read back
 * through a second one, or through a plain QSettings on the same path, so a test passes only if
 * the value reached the file. Where the writer sits in an inner block, its destructor has run
 * before the reader is built.
 */
#include "Config/AppConfig.h"
#include "Platform/Paths.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

class AppConfigTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function. The result of remove() is ignored because it
    // is false when no file exists yet, which is just as good a start.
    void init() { QFile::remove(Paths::settingsFile()); }

    void firstLaunchValues()
    {
        AppConfig config;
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
        // Registered defaults are never written.
        QVERIFY(!QFile::exists(Paths::settingsFile()));
    }

    void valuesSurviveANewInstance()
    {
        {
            AppConfig config;
            config.setSensitivity(0.35);
            config.setDetectionEnabled(false);
            config.setSlapCooldown(1.25);
            // Spaces, quotes, a newline and = ; # have a meaning in INI text, so these values come
            // back whole only if they are escaped on writing.
            config.setShellScriptPath(QStringLiteral("/tmp/a b/$(x).sh"));
            config.setAppleScriptInlineText(QStringLiteral("line 1\nline \"2\" = ; #"));
            config.setAppleScriptSourceIsFile(false);
            config.setOpenAppBundleID(QStringLiteral("org.example.App"));
        }
        AppConfig next;
        QCOMPARE(next.sensitivity(), 0.35);
        QCOMPARE(next.detectionEnabled(), false);
        QCOMPARE(next.slapCooldown(), 1.25);
        QCOMPARE(next.shellScriptPath(), QStringLiteral("/tmp/a b/$(x).sh"));
        QCOMPARE(next.appleScriptInlineText(), QStringLiteral("line 1\nline \"2\" = ; #"));
        QCOMPARE(next.appleScriptSourceIsFile(), false);
        QCOMPARE(next.openAppBundleID(), QStringLiteral("org.example.App"));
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
        // An absent key would also convert to an empty string, so contains() is what tells the two
        // cases apart.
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
            // The inner block destroys this QSettings, which flushes 0.45 to the file before
            // config writes again.
            QSettings other(Paths::settingsFile(), QSettings::NativeFormat);
            other.setValue(QStringLiteral("sensitivity"), 0.45);
        }
        config.setSensitivity(0.3);
        QCOMPARE(changed.size(), 1);
        // Reading 0.3 and not 0.45 shows that an equal value holds back only the signal, not the
        // write.
        QCOMPARE(AppConfig().sensitivity(), 0.3);
    }

    void valuesOutsideSliderRangesAreKept()
    {
        AppConfig config;
        config.setSensitivity(7.5);
        config.setSlapCooldown(0);
        AppConfig next;
        QCOMPARE(next.sensitivity(), 7.5);
        // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at zero, so only
        // an exact 0.0 passes.
        QCOMPARE(next.slapCooldown(), 0.0);
    }
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "tst_AppConfig.moc"
