// "Start at login" is the desktop's autostart entry: written, removed and read back from
// $XDG_CONFIG_HOME/autostart, checked with the real validator.
#include "Config/AppConfig.h"
#include "Platform/Linux/Desktop/DesktopEntry.h"
#include "Platform/Linux/Desktop/XdgAutostart.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Worked out anew at each call, so the answer follows XDG_CONFIG_HOME as it stands at that moment;
// followsXdgConfigHome() counts on this after it has put the variable back.
QString entryPath()
{
    return Paths::autostartFile();
}

// desktop-file-validate's verdict, empty when the file passes.
QString validate(const QString &path)
{
    QProcess validator;
    validator.start(QStringLiteral("desktop-file-validate"), {path});
    // False as well when the program cannot be started at all, which is the case the message
    // explains.
    if (!validator.waitForFinished())
        return QStringLiteral("desktop-file-validate is missing: install the Debian package "
                              "desktop-file-utils (scripts/install-deps test)");
    const QByteArray output = validator.readAllStandardOutput() + validator.readAllStandardError();
    // Output alone is enough to fail a file: a mere warning, with exit code 0, is returned as the
    // verdict.
    return validator.exitCode() == 0 && output.isEmpty() ? QString()
                                                         : QString::fromLocal8Bit(output);
}

} // namespace

// The tests act on the autostart folder the environment points to, not on a mock. A second
// AppConfig built in the middle of a test stands for the next start of the program and shows what
// that start would read.
class tst_StartAtLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before each test function and each data row. The whole autostart folder
    // goes, with whatever else is in it, so tests that plant an entry have to make the folder
    // again first.
    void init()
    {
        QDir(QFileInfo(entryPath()).absolutePath()).removeRecursively();
        QFile::remove(Paths::settingsFile());
    }

    void offUntilSwitchedOn()
    {
        AppConfig config(Platform::createLoginItem());
        QCOMPARE(config.startAtLogin(), false);
        QVERIFY(!QFile::exists(entryPath()));
    }

    void switchWritesAndRemovesTheEntry()
    {
        AppConfig config(Platform::createLoginItem());
        // The spy's count adds up over the whole test: 1 after switching on, 2 after switching off
        // again.
        QSignalSpy changed(&config, &AppConfig::startAtLoginChanged);
        config.setStartAtLogin(true);
        QCOMPARE(config.startAtLogin(), true);
        QCOMPARE(changed.count(), 1);
        // The name is spelled out here, so a changed file name or folder fails even if writer and
        // reader still agree. This holds only while the configuration folder is the default
        // ~/.config.
        QCOMPARE(entryPath(), QDir::home().filePath(QStringLiteral(
                                  ".config/autostart/com.joltmate.Joltmate.desktop")));
        const QString verdict = validate(entryPath());
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));

        // The entry starts this very program, by its absolute path.
        QString error;
        const std::optional<DesktopEntry> entry = DesktopEntry::load(entryPath(), &error);
        QVERIFY2(entry, qPrintable(error));
        // Icon, name and path are handed in because field codes in an Exec line (%i, %c and %k)
        // can stand for them.
        const std::optional<QStringList> command =
            DesktopEntry::commandLine(entry->exec, entry->icon, entry->name, entryPath(), &error);
        QVERIFY2(command, qPrintable(error));
        // A list of exactly one element: the path was not split, and no argument follows it.
        QCOMPARE(*command, QStringList{QCoreApplication::applicationFilePath()});
        // The state is the entry's alone.
        QVERIFY(!readFile(Paths::settingsFile()).contains("startAtLogin"));

        QCOMPARE(AppConfig(Platform::createLoginItem()).startAtLogin(), true);

        config.setStartAtLogin(false);
        QCOMPARE(config.startAtLogin(), false);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!QFile::exists(entryPath()));
        QCOMPARE(AppConfig(Platform::createLoginItem()).startAtLogin(), false);
    }

    void entryRemovedByHandReadsOff()
    {
        AppConfig config(Platform::createLoginItem());
        config.setStartAtLogin(true);
        // Created after switching on, so the one signal counted below is the removal's.
        // QTRY_COMPARE runs the event loop while it waits, so a change that is noticed only
        // through an event still arrives.
        QSignalSpy changed(&config, &AppConfig::startAtLoginChanged);
        QVERIFY(QFile::remove(entryPath()));
        // Seen while running, so an open settings window shows it, and at the next start.
        QTRY_COMPARE(config.startAtLogin(), false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(AppConfig(Platform::createLoginItem()).startAtLogin(), false);
    }

    void existingEntryReadsBack_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("on");
        // Read as on by itself; the rows below append to it. A line added directly still belongs
        // to [Desktop Entry], while a new group header ends that group, so the Hidden after it
        // says nothing about the entry.
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=Joltmate\nExec=joltmate\n";
        QTest::newRow("plain") << head << true;
        QTest::newRow("hidden") << head + "Hidden=true\n" << false;
        QTest::newRow("disabled by GNOME") << head + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("hidden in another group") << head + "[Desktop Action x]\nHidden=true\n"
                                                 << true;
        // The file being there is not enough to count as on: this row and the empty one have no
        // [Desktop Entry] group.
        QTest::newRow("not a desktop entry") << QByteArray("garbage\n\x01\x02") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void existingEntryReadsBack()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, on);
        QDir().mkpath(QFileInfo(entryPath()).absolutePath());
        writeFile(entryPath(), contents);
        QCOMPARE(AppConfig(Platform::createLoginItem()).startAtLogin(), on);
    }

    void switchingOnReplacesADisabledEntry()
    {
        QDir().mkpath(QFileInfo(entryPath()).absolutePath());
        writeFile(entryPath(), "[Desktop Entry]\nType=Application\nName=J\nExec=j\nHidden=true\n");
        AppConfig config(Platform::createLoginItem());
        QCOMPARE(config.startAtLogin(), false);
        config.setStartAtLogin(true);
        QCOMPARE(config.startAtLogin(), true);
        // Searches the whole text, so even a Hidden=false left behind would fail: the key has to
        // be gone.
        QVERIFY(!readFile(entryPath()).contains("Hidden"));
    }

    void followsXdgConfigHome()
    {
        QTemporaryDir elsewhere;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // Set before the config is built, and put back only after the inner block has destroyed
        // it, so its whole life is spent under the other folder.
        qputenv("XDG_CONFIG_HOME", elsewhere.path().toLocal8Bit());
        {
            AppConfig config(Platform::createLoginItem());
            config.setStartAtLogin(true);
        }
        // If the variable was not set before, saved is null and the variable is now set but empty,
        // which the XDG base directory specification treats like unset.
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(QFile::exists(elsewhere.filePath("autostart/com.joltmate.Joltmate.desktop")));
        QVERIFY(!QFile::exists(entryPath()));
    }

    void failedWriteKeepsTheStateAndSaysWhy()
    {
        // A file where the autostart folder belongs: no folder can be made (even as root).
        const QString folder = QFileInfo(entryPath()).absolutePath();
        writeFile(folder, "in the way");
        AppConfig config(Platform::createLoginItem());
        QSignalSpy changed(&config, &AppConfig::startAtLoginChanged);
        LogCapture log;
        config.setStartAtLogin(true);
        // The state shown is what is on disk, not what was asked for.
        QCOMPARE(config.startAtLogin(), false);
        // The switch that was flipped is told to show the state again.
        QCOMPARE(changed.count(), 1);
        const QStringList warnings = log.messages(QStringLiteral("AppConfig"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(folder), qPrintable(warnings.first()));
        // removeRecursively() in init() works on folders only, so this plain file would stay in
        // the way of the next test.
        QFile::remove(folder);
    }

    void execLineKeepsAnyProgramPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/joltmate");
        QTest::newRow("space") << QStringLiteral("/home/a b/build/bin/joltmate");
        QTest::newRow("shell characters")
            << QStringLiteral("/opt/$(x)/\"q\"/it's/`b`/back\\slash;&|/joltmate");
        // A literal percent sign is written %% in an Exec line. Left single, the %f in this path
        // would be read as the field code for a file, and the path would come back changed.
        QTest::newRow("percent and equals") << QStringLiteral("/opt/100%/a=b/%f/joltmate");
    }

    void execLineKeepsAnyProgramPath()
    {
        QFETCH(QString, program);
        QDir().mkpath(QFileInfo(entryPath()).absolutePath());
        // Written from the text alone, without AppConfig, so the program paths in the rows need
        // not exist.
        writeFile(entryPath(), XdgAutostart::entryText(program));
        const QString verdict = validate(entryPath());
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
        QString error;
        const std::optional<DesktopEntry> entry = DesktopEntry::load(entryPath(), &error);
        QVERIFY2(entry, qPrintable(error));
        const std::optional<QStringList> command =
            DesktopEntry::commandLine(entry->exec, entry->icon, entry->name, entryPath(), &error);
        QVERIFY2(command, qPrintable(error));
        // Read back, the line must give one argument equal to the path. With its quoting lost,
        // "/home/a b/build/bin/joltmate" would come back as two, "/home/a" and
        // "b/build/bin/joltmate".
        QCOMPARE(*command, QStringList{program});
    }
};

QTEST_GUILESS_MAIN(tst_StartAtLogin)
#include "tst_StartAtLogin.moc"
