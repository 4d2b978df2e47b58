/*
 * Runs the open-app action on X11 with real xterm windows, from paths that cannot be opened to
 * launching, finding and activating an application. The tests write desktop files or scripts into
 * a shared temporary folder, hand the path to the action and wait for its result. What follows is
 * then read from the X server through X11Clients, from the workspace's list of running
 * applications or from the log. An X server and xterm are needed, and windows change state with a
 * delay, so these states are polled.
 */
#include "Actions/OpenAppAction.h"
#include "Actions/X11Clients.h"
#include "Platform/Linux/Windows/X11/X11Workspace.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// Permissions in extra are added to those the new file already has, so a script can be made
// executable without losing its read right. The file is closed before the path is returned, so
// whoever opens it next finds the whole text.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text,
                  QFile::Permissions extra = {})
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text);
    file.close();
    file.setPermissions(file.permissions() | extra);
    return path;
}

// Blocks until the action's coroutine has finished, with the event loop still running; windows may
// appear or change only later.
ActionResult run(OpenAppAction &action)
{
    return QCoro::waitFor(action.execute(TriggerEvent{}));
}

} // namespace

class OpenAppActionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void identity()
    {
        OpenAppAction action(std::make_shared<X11Workspace>());
        QCOMPARE(action.id(), QStringLiteral("openApp"));
        QCOMPARE(action.name(), QStringLiteral("Open App"));
        QCOMPARE(action.actionType(), ActionType::openApp);
        // A new action has no path, and emptyPathOnlyTellsTheLog() relies on that by not setting
        // one.
        QCOMPARE(action.appPath(), QString());
    }

    void emptyPathOnlyTellsTheLog()
    {
        LogCapture log;
        OpenAppAction action(std::make_shared<X11Workspace>());
        // Having nothing configured counts as success with a note in the log, unlike the unusable
        // paths below, which fail the run.
        QVERIFY(run(action).succeeded());
        QCOMPARE(log.messages("OpenAppAction"), QStringList{"OpenAppAction: no app configured"});
    }

    void unusablePathsFailTheRun_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("description");
        // This file is never created; the path only looks like a valid entry.
        const QString gone = m_dir.filePath("gone.desktop");
        QTest::newRow("stale desktop file")
            << gone << QStringLiteral("The file “%1” does not exist.").arg(gone);
        // A well-formed desktop file can still be of a type that starts no program.
        const QString link = writeFile(m_dir, "link.desktop",
                                       "[Desktop Entry]\nType=Link\nURL=https://example.org\n");
        QTest::newRow("not an application")
            << link << QStringLiteral("“%1” is not an application.").arg(link);
        // Neither a desktop entry nor executable. The script in theLaunchCarriesAStartupId() is no
        // desktop entry either, but has the execute right and is launched.
        const QString text = writeFile(m_dir, "notes.txt", "hello\n");
        QTest::newRow("plain file")
            << text << QStringLiteral("“%1” is not an application.").arg(text);
        // The entry itself is in order and only its program is missing, so the message has to name
        // both.
        const QString ghost = writeFile(
            m_dir, "ghost.desktop", "[Desktop Entry]\nType=Application\nExec=no-such-program-jm\n");
        QTest::newRow("missing program")
            << ghost
            << QStringLiteral("The program “no-such-program-jm” of “%1” cannot be found.")
                   .arg(ghost);
    }
    void unusablePathsFailTheRun()
    {
        QFETCH(QString, path);
        QFETCH(QString, description);
        LogCapture log;
        OpenAppAction action(std::make_shared<X11Workspace>());
        action.setAppPath(path);
        const ActionResult result = run(action);
        QVERIFY(result.error());
        QCOMPARE(result.error()->description, description);
        // The log repeats the description given to the caller, with the path in front, so the two
        // cannot drift apart unnoticed.
        QCOMPARE(
            log.messages("OpenAppAction"),
            QStringList{
                QStringLiteral("OpenAppAction: failed to open %1: %2").arg(path, description)});
    }

    // Not running: launched from its Exec line; running (even minimised): brought to the
    // front, no second instance.
    void launchesThenActivates()
    {
        X11Clients x;
        // The window's class matches StartupWMClass, so the second run can find it. %c stands for
        // the entry's Name, giving the title "Probe Probe", and %U for a list of URLs, which is
        // empty here. Neither may reach xterm as it stands.
        const QString entry = writeFile(
            m_dir, "probe.desktop",
            "[Desktop Entry]\nType=Application\nName=Probe\nStartupWMClass=JmProbe\n"
            "Exec=xterm -class JmProbe -geometry 40x10 -title \"Probe %c\" -e sleep 600 %U\n");
        auto workspace = std::make_shared<X11Workspace>();
        OpenAppAction action(workspace);
        action.setAppPath(entry);
        QVERIFY(run(action).succeeded());
        QTRY_COMPARE_WITH_TIMEOUT(workspace->runningApplications("JmProbe").size(), 1, 10000);

        const uint32_t window = x.windowOfClass("JmProbe");
        // The action started this xterm, so the test ends it itself, also when a check below
        // returns early. The guard is declared after x and runs before x is destroyed, so the
        // process id can still be asked for.
        const auto cleanup = qScopeGuard([&] { ::kill(pid_t(x.pidOf(window)), SIGTERM); });
        QVERIFY(window != 0);
        // Iconified first, so the second run has visible work to do: bring the window back and
        // give it the focus.
        x.iconify(window);
        QTRY_VERIFY(x.isIconic(window));

        QVERIFY(run(action).succeeded());
        QTRY_VERIFY(!x.isIconic(window));
        // Comparing the window's id, not just its class, shows that the first instance came
        // forward and not a new one.
        QTRY_COMPARE(x.activeWindow(), window);
        QTest::qWait(300); // a second instance would have mapped by now
        QCOMPARE(workspace->runningApplications("JmProbe").size(), 1);
    }

    // What counts as "already running": the class or the instance name that
    // StartupWMClass gives, else the desktop-file id against the class, in any case.
    void findsTheRunningApplication_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("startupWMClass");
        QTest::addColumn<QString>("wmClass");
        QTest::addColumn<QString>("instance");
        // The instance name and the file id "a" both differ from JmByClass, so only the class can
        // give the match.
        QTest::newRow("StartupWMClass is the class") << "a.desktop"
                                                     << "JmByClass"
                                                     << "JmByClass"
                                                     << "jmsomething";
        QTest::newRow("StartupWMClass is the instance") << "b.desktop"
                                                        << "jmbyname"
                                                        << "JmByName"
                                                        << "jmbyname";
        // With the key left out, jmbyfileid from the file name has to match the class JmByFileId,
        // which differs in capitals. The instance jmother cannot help.
        QTest::newRow("no StartupWMClass: the file id is the class") << "jmbyfileid.desktop"
                                                                     << ""
                                                                     << "JmByFileId"
                                                                     << "jmother";
    }
    void findsTheRunningApplication()
    {
        QFETCH(QString, file);
        QFETCH(QString, startupWMClass);
        QFETCH(QString, wmClass);
        QFETCH(QString, instance);
        X11Clients x;
        // The window starts out iconified, so it cannot be the active one before the action runs.
        const uint32_t window = x.waitForWindow(x.startXterm(wmClass, true, instance)->processId());
        QVERIFY(window);
        QTRY_VERIFY(x.isIconic(window));
        QByteArray text = "[Desktop Entry]\nType=Application\nName=Probe\n";
        // An empty column means no such line at all, rather than a key with an empty value.
        if (!startupWMClass.isEmpty())
            text += "StartupWMClass=" + startupWMClass.toUtf8() + "\n";
        // Were it not found, this would start a second window of the class.
        text += "Exec=xterm -class " + wmClass.toUtf8() + " -name " + instance.toUtf8() +
                " -geometry 40x10 -e sleep 600\n";
        OpenAppAction action(std::make_shared<X11Workspace>());
        action.setAppPath(writeFile(m_dir, file, text));
        QVERIFY(run(action).succeeded());
        QTRY_COMPARE(x.activeWindow(), window);
        QTest::qWait(500); // a second instance would have mapped by now
        const int windows = x.windowsOfClass(wmClass.toUtf8());
        // Done before the comparison, because a failing QCOMPARE returns at once and would leave
        // the surplus xterm running.
        if (windows > 1)
            ::kill(pid_t(x.pidOf(x.windowOfClass(wmClass.toUtf8()))), SIGTERM);
        QCOMPARE(windows, 1);
    }

    // The launched program gets a startup id of ours with the server's time, for focus;
    // our own environment is left as it was.
    void theLaunchCarriesAStartupId()
    {
        X11Clients x;
        const QString out = m_dir.filePath("startup-id");
        // The script writes to a .part file and then renames it. The final name therefore appears
        // only with the whole line in it, and the wait for the file below cannot catch it half
        // written.
        const QString script =
            writeFile(m_dir, "report-id",
                      QStringLiteral("#!/bin/sh\necho \"$DESKTOP_STARTUP_ID\" >'%1.part'\n"
                                     "mv '%1.part' '%1'\n")
                          .arg(out)
                          .toUtf8(),
                      QFile::ExeOwner);
        OpenAppAction action(std::make_shared<X11Workspace>());
        // The path may also be a plain executable; its file name then turns up in the startup id.
        action.setAppPath(script);
        QVERIFY(run(action).succeeded());
        QTRY_VERIFY(QFile::exists(out));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString id = QString::fromUtf8(file.readAll()).trimmed();
        // With process id 4242, an id such as joltmate-4242-host-report-id-0_TIME98765 fits. The
        // time must begin with 1 to 9, so a time of 0 is turned down.
        const QRegularExpression shape(
            QStringLiteral("^joltmate-%1-[^ ]+-report-id-\\d+_TIME[1-9]\\d*$").arg(getpid()));
        QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        // Were the variable left set in this process, programs started later would inherit an id
        // that was meant for another launch.
        QVERIFY(qEnvironmentVariableIsEmpty("DESKTOP_STARTUP_ID"));
    }
};

QTEST_MAIN(OpenAppActionTest)
#include "tst_OpenAppAction.moc"
