/*
 * Checks which lockers the lock-screen action asks, in what order, and what it reports when none
 * of them locks. logind is played on a private bus posing as the system bus, the screen saver by
 * the same helper script, and the command-line tools by small shell scripts put alone on PATH.
 * Each data row sets how these behave and lists the calls and the message expected; checkLock()
 * builds the scene, runs the action and compares both. The private bus must be up and its address
 * in the environment before Qt first uses D-Bus, which initTestCase() sees to.
 */
#include "Actions/LockScreenAction.h"
#include "Platform/Linux/Desktop/DBusSessionLock.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A second dbus-daemon of this test that poses as the system bus, so logind can be
// stood in for without touching the machine's own.
class PrivateSystemBus {
public:
    // Returns only once the daemon accepts connections: it prints its address when it is
    // listening, and that line is waited for. --nofork keeps it a direct child, so the destructor
    // can end it, and --session picks the open policy under which an ordinary process may own
    // logind's name.
    explicit PrivateSystemBus(const QString &folder)
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({"--session", "--nofork", "--nopidfile",
                               "--address=unix:path=" + folder + "/system_bus_socket",
                               "--print-address=1"});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            qFatal("dbus-daemon is needed: install the Debian package dbus-daemon");
        // The line read ends in a newline, which would spoil the address when it is put in the
        // environment.
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSystemBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(2000);
    }

    QString address;

private:
    QProcess m_daemon;
};

} // namespace

class LockScreenActionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the daemon stops while the folder with its
    // socket still exists.
    std::unique_ptr<PrivateSystemBus> m_systemBus;

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything touches D-Bus: Qt reads both bus addresses at its first use.
        m_systemBus = std::make_unique<PrivateSystemBus>(m_dir.path());
        // The helper script that checkLock() starts inherits this variable as well, so both sides
        // meet on the private bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_systemBus->address.toUtf8());
        QVERIFY(QDBusConnection::systemBus().isConnected());
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "a session bus is needed: install dbus-daemon and run under the rig");
    }

    void identity()
    {
        LockScreenAction action(std::make_shared<DBusSessionLock>());
        QCOMPARE(action.id(), QStringLiteral("lockScreen"));
        QCOMPARE(action.name(), QStringLiteral("Lock Screen"));
        QCOMPARE(action.actionType(), ActionType::lockScreen);
    }

    // tool: the xdg-screensaver found on PATH: "none", or a stand-in exiting with "0"/"1".
    void locksThroughWhateverListens_data()
    {
        // The words in login1 and screensaver are passed to the helper script. "accepts" takes the
        // request but leaves the session unlocked, "refuses" answers with a D-Bus error, and
        // "absent" leaves the name without an owner.
        QTest::addColumn<QString>("login1");
        QTest::addColumn<QString>("screensaver");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        const QStringList logindOnly{"login1.Lock"};
        QTest::newRow("logind's locker locks") << "locks"
                                               << "absent"
                                               << "none" << logindOnly << QString();
        // Here the screen saver reacts to logind's request by itself, so it must not be sent a
        // Lock of its own.
        QTest::newRow("the screen saver follows logind") << "accepts"
                                                         << "follows-logind"
                                                         << "none" << logindOnly << QString();
        QTest::newRow("accepted, nobody locked: the screen saver locks")
            << "accepts"
            << "locks"
            << "none" << QStringList{"login1.Lock", "screensaver.Lock"} << QString();
        // A service that is absent records nothing, so logind does not show up among the calls.
        QTest::newRow("no logind: the screen saver locks")
            << "absent"
            << "locks"
            << "none" << QStringList{"screensaver.Lock"} << QString();
        // A refusal by logind does not end the search. The screen saver is absent and records no
        // call, and the tool's exit code 0 counts as locked.
        QTest::newRow("refused: xdg-screensaver locks")
            << "refuses"
            << "absent"
            << "0" << QStringList{"login1.Lock", "xdg-screensaver lock"} << QString();
        // When all fail, the message gives one cause for each way tried, in the order tried and
        // parted by semicolons. The missing tool appears in the message but not among the calls,
        // as nothing was started.
        QTest::newRow("accepted, nobody locked, nothing else")
            << "accepts"
            << "absent"
            << "none" << logindOnly
            << "LockScreenAction: failed to lock the screen: org.freedesktop.login1: accepted "
               "the request, but the session was not locked within 1500 ms (no locker listens "
               "to logind); org.freedesktop.ScreenSaver: "
               "org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.ScreenSaver "
               "was not provided by any .service files; xdg-screensaver: not installed "
               "(package xdg-utils)";
        // Each of the three is reached and turns the request down in its own manner: two D-Bus
        // errors and one exit code other than 0.
        QTest::newRow("everything refuses")
            << "refuses"
            << "refuses"
            << "1" << QStringList{"login1.Lock", "screensaver.Lock", "xdg-screensaver lock"}
            << "LockScreenAction: failed to lock the screen: org.freedesktop.login1: "
               "org.freedesktop.login1.NotInControl: refused; org.freedesktop.ScreenSaver: "
               "org.freedesktop.DBus.Error.NotSupported: refused; xdg-screensaver lock: exited "
               "with code 1";
    }
    void locksThroughWhateverListens()
    {
        QFETCH(QString, login1);
        QFETCH(QString, screensaver);
        QFETCH(QString, tool);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QMap<QString, QString> tools;
        // With "none" the map stays empty, and as checkLock() replaces the whole PATH, the tool
        // cannot be found even where the machine has one.
        if (tool != "none")
            tools.insert("xdg-screensaver", tool);
        checkLock(login1, screensaver, tools, calls, message);
    }

    // Under sway (SWAYSOCK set) logind's Lock reaches no locker unless the user set one up:
    // swaylock -f, which exits 0 once locked, comes before the screen saver.
    void locksWithSwaylockUnderSway_data()
    {
        QTest::addColumn<QString>("login1");
        QTest::addColumn<QString>("swaylock");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted, nobody locked: swaylock locks")
            << "accepts"
            << "0" << QStringList{"login1.Lock", "swaylock -f"} << QString();
        QTest::newRow("no logind: swaylock locks")
            << "absent"
            << "0" << QStringList{"swaylock -f"} << QString();
        // A failing swaylock is not the end: the message shows that the screen saver and
        // xdg-screensaver are still tried after it.
        QTest::newRow("swaylock fails, nothing else")
            << "accepts"
            << "1" << QStringList{"login1.Lock", "swaylock -f"}
            << "LockScreenAction: failed to lock the screen: org.freedesktop.login1: accepted "
               "the request, but the session was not locked within 1500 ms (no locker listens "
               "to logind); swaylock -f: exited with code 1; org.freedesktop.ScreenSaver: "
               "org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.ScreenSaver "
               "was not provided by any .service files; xdg-screensaver: not installed "
               "(package xdg-utils)";
        QTest::newRow("swaylock not installed")
            << "refuses"
            << "none" << QStringList{"login1.Lock"}
            << "LockScreenAction: failed to lock the screen: org.freedesktop.login1: "
               "org.freedesktop.login1.NotInControl: refused; swaylock: not installed (package "
               "swaylock); org.freedesktop.ScreenSaver: "
               "org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.ScreenSaver "
               "was not provided by any .service files; xdg-screensaver: not installed "
               "(package xdg-utils)";
    }
    void locksWithSwaylockUnderSway()
    {
        QFETCH(QString, login1);
        QFETCH(QString, swaylock);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QMap<QString, QString> tools;
        if (swaylock != "none")
            tools.insert("swaylock", swaylock);
        // Nothing exists at this path, and nothing needs to: the variable being set is enough for
        // swaylock to be tried.
        qputenv("SWAYSOCK", "/nonexistent/sway-ipc.sock");
        checkLock(login1, "absent", tools, calls, message);
        // Reached even when a check inside checkLock() fails, since that returns only from
        // checkLock(). The variable therefore does not leak into later tests.
        qunsetenv("SWAYSOCK");
    }

private:
    // tools: stand-ins put alone on PATH, each named program exiting with its code.
    void checkLock(const QString &login1, const QString &screensaver,
                   const QMap<QString, QString> &tools, const QStringList &calls,
                   const QString &message)
    {
        // A fresh folder for each row, so neither a tool nor a journal line is carried over from
        // the row before.
        QTemporaryDir bin;
        const QString journal = bin.filePath("journal");
        for (auto tool = tools.begin(); tool != tools.end(); ++tool) {
            const QString script = bin.filePath(tool.key());
            writeFile(script, QStringLiteral("#!/bin/sh\necho \"%1 $*\" >>'%2'\n"
                                             "exit %3\n")
                                  .arg(tool.key(), journal, tool.value())
                                  .toUtf8());
            // setPermissions replaces the whole set, so reading and writing are named again beside
            // the execute right that a start from PATH needs.
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
        QProcess services;
        services.start("/usr/bin/python3", {QFINDTESTDATA("support/fake-lockers.py"), "--login1",
                                            login1, "--screensaver", screensaver});
        QVERIFY2(services.waitForReadyRead(10000),
                 "/usr/bin/python3 with Gio is needed: install python3-gi");
        // The greeting may arrive in pieces, so this reads on until a whole line is there. After 2
        // seconds of silence it gives up, and the comparison below fails.
        while (!services.canReadLine() && services.waitForReadyRead(2000)) {
        }
        QCOMPARE(services.readLine().trimmed(), QByteArray("ready"));

        LogCapture log;
        LockScreenAction action(std::make_shared<DBusSessionLock>());
        const ActionResult result = QCoro::waitFor(action.execute(TriggerEvent{}));
        // Put back before the outcome is compared, because a failing comparison leaves this
        // function at once.
        qputenv("PATH", path);
        // A screen left unlocked is a failed run, with the cause as its description.
        QCOMPARE(result.succeeded(), message.isEmpty());
        // The log line is the result's description behind a fixed prefix, so one expected text
        // serves for both.
        if (!message.isEmpty())
            QCOMPARE("LockScreenAction: failed to lock the screen: " + result.error()->description,
                     message);

        // The last call may still be on its way through the pipe when the action returns.
        services.waitForReadyRead(200);
        // The D-Bus calls are collected first and the tools' journal after them, so the list keeps
        // the order within each source but not between the two. Expected lists must therefore name
        // D-Bus calls before tools, whatever order they ran in.
        QStringList seen;
        for (const QByteArray &line : services.readAll().split('\n'))
            if (!line.isEmpty())
                seen << QString::fromUtf8(line);
        for (const QByteArray &line : readFile(journal).split('\n'))
            if (!line.isEmpty())
                seen << QString::fromUtf8(line);
        services.kill();
        // The bus frees the names once their owner is gone; waiting for that lets the next row's
        // helper claim them.
        services.waitForFinished(2000);
        QCOMPARE(seen, calls);
        QCOMPARE(log.messages("LockScreenAction"),
                 message.isEmpty() ? QStringList() : QStringList{message});
    }
};

QTEST_MAIN(LockScreenActionTest)
#include "tst_LockScreenAction.moc"
