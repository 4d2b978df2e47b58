// The program itself, as a user starts it: without a usable display, losing its X server,
// and with buses that never answer. It runs under the umockdev preload, with a mocked USB
// bus, as this test does.
#include "support/Testbed.h"

#include "support/StuckBus.h"

#include "Logging/LogEntry.h"
#include "support/Files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

UMockdevTestbed *testbed = nullptr;

// One running joltmate, its output collected as it comes.
class Joltmate {
public:
    explicit Joltmate(const QProcessEnvironment &environment,
                      const std::function<void()> &childSetup = {})
    {
        m_process.setProcessEnvironment(environment);
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_stderr += m_process.readAllStandardError(); });
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_stdout += m_process.readAllStandardOutput(); });
        m_process.start(QStringLiteral(JOLTMATE_APP), {});
    }
    ~Joltmate()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The start-up status lines so far.
    QStringList statusLines() const
    {
        QStringList lines;
        for (const QString &line : QString::fromUtf8(m_stderr).split('\n'))
            if (line.contains("Joltmate " JOLTMATE_VERSION ": "))
                lines << line;
        return lines;
    }
    QString diagnostics() const { return QString::fromUtf8(m_stderr); }
    QString exit() const
    {
        return m_process.state() == QProcess::Running ? QStringLiteral("running")
               : m_process.exitStatus() == QProcess::CrashExit
                   ? QStringLiteral("killed by signal %1").arg(m_process.exitCode())
                   : QStringLiteral("exit %1").arg(m_process.exitCode());
    }
    QByteArray standardOutput() const { return m_stdout; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // SIGTERM, as systemd or a logout sends it: true when it quit cleanly in time.
    bool terminate()
    {
        m_process.terminate();
        return m_process.waitForFinished(5000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QByteArray m_stderr, m_stdout;
};

QProcessEnvironment baseEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    return environment;
}

} // namespace

class JoltmateAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void displayThatCannotBeOpenedRunsHeadless_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("note");
        QTest::newRow("no server there") << ":9753"
                                         << "cannot open display :9753";
        QTest::newRow("unset") << ""
                               << "no display";
    }

    void displayThatCannotBeOpenedRunsHeadless()
    {
        QFETCH(QString, display);
        QFETCH(QString, note);
        QProcessEnvironment environment = baseEnvironment();
        if (display.isEmpty())
            environment.remove("DISPLAY");
        else
            environment.insert("DISPLAY", display);
        Joltmate app(environment);
        QTRY_COMPARE_WITH_TIMEOUT(app.statusLines().size(), 1, 10000);
        QVERIFY2(app.statusLines()[0].endsWith("; " + note + ": desktop actions are unavailable"),
                 qPrintable(app.statusLines()[0]));
        QTest::qWait(300);
        QVERIFY2(app.isRunning(), qPrintable(app.diagnostics()));
        QVERIFY(app.terminate());
        // Standard output is for the action engine's failure lines only.
        QCOMPARE(app.standardOutput(), QByteArray());
    }

    // Qt ends the process when its X server dies; it comes back without a display, with
    // its triggers as before, and still quits on SIGTERM.
    void lostXServerRestartsHeadless()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        QVERIFY2(!xvfb.isEmpty(), "Xvfb is needed: install the Debian package xvfb");
        int displayPipe[2];
        QVERIFY(::pipe(displayPipe) == 0);
        QProcess server;
        QProcessEnvironment serverEnvironment = QProcessEnvironment::systemEnvironment();
        serverEnvironment.remove("LD_PRELOAD");
        server.setProcessEnvironment(serverEnvironment);
        // Xvfb writes its display number to the inherited write end once it listens.
        server.start(xvfb, {"-displayfd", QString::number(displayPipe[1]), "-nolisten", "tcp",
                            "-screen", "0", "640x480x24"});
        QVERIFY(server.waitForStarted(5000));
        ::close(displayPipe[1]);
        char number[16] = {};
        const ssize_t got = ::read(displayPipe[0], number, sizeof number - 1);
        ::close(displayPipe[0]);
        QVERIFY2(got > 0, "Xvfb did not report its display");

        QProcessEnvironment environment = baseEnvironment();
        environment.insert("DISPLAY", ":" + QString::fromLatin1(number).trimmed());
        Joltmate app(environment);
        QTRY_COMPARE_WITH_TIMEOUT(app.statusLines().size(), 1, 10000);
        const QString before = app.statusLines()[0];
        QVERIFY2(!before.contains("display"),
                 qPrintable(before + "\n" + server.readAllStandardError()));

        // Without a tray the settings window opens at start: the X server goes away once it
        // is up, while the program runs, not while its first window is being made.
        const QString display = environment.value("DISPLAY");
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QProcess tree;
                tree.start("xwininfo", {"-display", display, "-root", "-tree"});
                return tree.waitForFinished(5000) &&
                       tree.readAllStandardOutput().contains("\"Joltmate Settings\"");
            }(),
            10000);
        server.kill();
        server.waitForFinished(5000);
        QTRY_VERIFY2_WITH_TIMEOUT(app.statusLines().size() == 2, qPrintable(app.diagnostics()),
                                  10000);
        QVERIFY2(app.diagnostics().contains("The display went away: Joltmate starts again "
                                            "without a display and keeps its triggers running."),
                 qPrintable(app.diagnostics()));
        // The same sources; the window control the display gave is gone with it.
        const qsizetype windows = before.lastIndexOf("; windows through X11");
        QVERIFY2(windows > 0, qPrintable(before));
        QCOMPARE(app.statusLines()[1],
                 before.left(windows) + "; the display went away: desktop actions are unavailable");
        QVERIFY2(before.contains("USB Monitor: running"), qPrintable(before));
        // The restarted process still answers a plug.
        QTest::qWait(300);
        QVERIFY(app.isRunning());
        gchar *usb = umockdev_testbed_add_device(testbed, "usb", "usb1", nullptr, "idVendor",
                                                 "1d6b", nullptr, "DEVTYPE", "usb_device", nullptr);
        g_free(usb);
        QTRY_VERIFY_WITH_TIMEOUT(app.diagnostics().contains("USB event: usbConnect"), 5000);
        QVERIFY(app.terminate());
        QCOMPARE(app.standardOutput(), QByteArray());
    }

    // Under a file-size limit (ulimit -f) the first write past it fails like a full disk:
    // Joltmate keeps running, says why, and the log stays whole.
    void fileSizeLimitIsAFullDisk()
    {
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/Joltmate";
        QVERIFY(QDir().mkpath(folder));
        const QString log = folder + "/logs.json";
        QJsonArray entries;
        for (int i = 0; i < 100; ++i)
            entries.append(
                LogEntry::make("Shell Script", "/home/user/bin/backup.sh", QString(200, 'o'), false)
                    .toJson());
        const QByteArray planted = QJsonDocument(entries).toJson(QJsonDocument::Compact);
        writeFile(log, planted);

        QProcessEnvironment environment = baseEnvironment();
        environment.remove("DISPLAY");
        // As a shell's ulimit -f leaves it: the default action of SIGXFSZ, a limit below the log.
        Joltmate app(environment, [] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 16 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        QTRY_COMPARE_WITH_TIMEOUT(app.statusLines().size(), 1, 10000);
        QVERIFY2(app.statusLines()[0].contains("USB Monitor: running"),
                 qPrintable(app.statusLines()[0]));
        // A plug writes its trigger entry: the new log is larger than the limit.
        gchar *usb = umockdev_testbed_add_device(testbed, "usb", "usb9", nullptr, "idVendor",
                                                 "1d6b", nullptr, "DEVTYPE", "usb_device", nullptr);
        g_free(usb);
        QTRY_VERIFY2_WITH_TIMEOUT(
            app.diagnostics().contains("logs.json could not be written (" +
                                       QString::fromLocal8Bit(std::strerror(EFBIG))),
            qPrintable(app.exit() + "\n" + app.diagnostics()), 10000);
        QTest::qWait(300);
        QVERIFY2(app.isRunning(), qPrintable(app.exit()));
        QVERIFY(readFile(log) == planted);
        QVERIFY(app.terminate());
        QFile::remove(log);
    }

    void unresponsiveBusesDoNotHoldItUp_data()
    {
        QTest::addColumn<StuckBus::Kind>("kind");
        QTest::newRow("socket that never answers") << StuckBus::Kind::silentSocket;
        QTest::newRow("stopped dbus-daemon") << StuckBus::Kind::stoppedDaemon;
    }

    // Buses that accept and never answer hold up neither the start nor SIGTERM.
    void unresponsiveBusesDoNotHoldItUp()
    {
        QFETCH(StuckBus::Kind, kind);
        const QString path = qEnvironmentVariable("TMPDIR") + "/stuck-bus";
        StuckBus stuck(kind, path);
        QProcessEnvironment environment = baseEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", stuck.address());
        environment.insert("DBUS_SESSION_BUS_ADDRESS", stuck.address());
        {
            // SIGTERM while the connect is still pending.
            Joltmate app(environment);
            QTRY_COMPARE_WITH_TIMEOUT(app.statusLines().size(), 1, 10000);
            QVERIFY(app.terminate());
        }
        Joltmate app(environment);
        QTRY_COMPARE_WITH_TIMEOUT(app.statusLines().size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.diagnostics().contains("Not watching suspend and resume: "
                                                            "no answer from " +
                                                            stuck.address()),
                                 10000);
        QVERIFY(app.terminate());
    }
};

int main(int argc, char **argv)
{
    // The testbed must exist before any thread starts.
    testbed = newTestbed();
    QCoreApplication app(argc, argv);
    JoltmateAppTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_JoltmateApp.moc"
