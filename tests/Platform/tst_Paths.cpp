/*
 * Checks that the settings path survives an environment without a home directory: the home then
 * comes from the password database, is put into HOME and is named in one warning. The variables
 * are restored before the comparisons, since a failing one leaves the function at once.
 */
#include "Platform/Paths.h"
#include "support/LogCapture.h"

#include <QTest>

#include <pwd.h>
#include <unistd.h>

class PathsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without HOME every location would fall to "/" (data in //.local/share), silently.
    void missingHomeFallsBackToThePasswordDatabaseAndSaysSo()
    {
        const struct passwd *entry = ::getpwuid(::getuid());
        QVERIFY2(entry && entry->pw_dir, "the test user has no password entry");
        const QString home = QString::fromLocal8Bit(entry->pw_dir);
        // The XDG variables go too, as a set XDG_CONFIG_HOME would take the place of ~/.config.
        const QByteArray names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
        QByteArray saved[3];
        for (int i = 0; i < 3; ++i) {
            saved[i] = qgetenv(names[i]);
            qunsetenv(names[i]);
        }
        LogCapture log;
        // Only a path: nothing is created in the real home.
        const QString settings = Paths::settingsFile();
        // Must be read before the loop below overwrites it.
        const QByteArray homeNow = qgetenv("HOME");
        for (int i = 0; i < 3; ++i)
            qputenv(names[i], saved[i]);

        QCOMPARE(settings, home + "/.config/Joltmate/Joltmate.conf");
        QCOMPARE(QString::fromLocal8Bit(homeNow), home);
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().first().type, QtWarningMsg);
        QVERIFY(log.lines().first().message.contains(home));
    }
};

QTEST_GUILESS_MAIN(PathsTest)
#include "tst_Paths.moc"
