// The real program, launched several times on the rig's private session bus (or without
// one): exactly one instance keeps running, the later launches hand over and end.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Runs the program named in an environment variable as child processes and judges it from outside,
// by exit code, printed text and the owner of its bus name. launch() gives a child either the
// session bus of the test or an address where no bus is expected. waitForOutput() reads until a
// wanted text shows, and stop() ends the instance that is left. The tests wait for a first
// instance's start line before launching the next one, except where the race between launches is
// itself the subject.
constexpr int exitTimeoutMs = 15000;

QString program()
{
    return qEnvironmentVariable("JOLTMATE_APP");
}

QProcessEnvironment environment(bool withBus)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Diagnostics to standard error, where the test reads them.
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    // The address is replaced, not removed: with the variable unset, the D-Bus library may look
    // for a bus by itself, for example at XDG_RUNTIME_DIR/bus.
    if (!withBus)
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=%1/no-session-bus")
                       .arg(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    return env;
}

std::unique_ptr<QProcess> launch(bool withBus, const QStringList &arguments = {})
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment(withBus));
    process->start(program(), arguments);
    process->waitForStarted();
    return process;
}

// Waits until the process has written `text` on either channel, adding what it read to
// `seen`. The start line and the diagnostics are found wherever they are written.
bool waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text)
{
    // At most 150 rounds of up to 100 ms, so about 15 s for a silent process; a process that
    // prints often uses its rounds up sooner. Text already in `seen` gives true without reading.
    for (int i = 0; i < 150 && !seen.contains(text); ++i) {
        if (process.state() != QProcess::Running)
            return false;
        // This wait ends early only for standard output, the current read channel. Text on
        // standard error alone is picked up below once the 100 ms are over.
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput() + process.readAllStandardError();
    }
    return seen.contains(text);
}

// Neighbouring literals are joined when compiling, so JOLTMATE_VERSION must be a quoted string:
// "1.2" would give "Joltmate 1.2: ".
const QByteArray startLine = "Joltmate " JOLTMATE_VERSION ": ";

bool waitForStartLine(QProcess &process)
{
    QByteArray seen;
    return waitForOutput(process, seen, startLine);
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // The program has to react to the termination request by ending with code 0 in time. A failed
    // check here leaves only this helper, not the calling test, so stop() comes last in the tests.
    process.terminate();
    QVERIFY(process.waitForFinished(exitTimeoutMs));
    QCOMPARE(process.exitCode(), 0);
}

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; if it fails, Qt Test runs none of them, so a badly set up rig is
    // reported once and by its cause.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program()), "JOLTMATE_APP names no program");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the rig's session bus is missing");
    }

    void laterLaunchHandsOver_data()
    {
        // `answer` is what the later launch prints, `firstLogs` what the first one must then log.
        // Only with the bus on both sides can the request arrive, so the other three rows leave
        // `firstLogs` empty.
        QTest::addColumn<bool>("firstHasBus");
        QTest::addColumn<bool>("laterHasBus");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("firstLogs");
        QTest::newRow("session bus")
            << true << true << QByteArray("asked it to open its settings window")
            << QByteArray("Another launch asked to open the settings window");
        QTest::newRow("lock file")
            << false << false << QByteArray("cannot ask it to open its settings window")
            << QByteArray();
        // A first instance started outside the session (no bus) still counts.
        QTest::newRow("first without bus, later with it")
            << false << true << QByteArray("cannot ask it to open its settings window")
            << QByteArray();
        QTest::newRow("first with bus, later without it")
            << true << false << QByteArray("cannot ask it to open its settings window")
            << QByteArray();
    }

    void laterLaunchHandsOver()
    {
        QFETCH(bool, firstHasBus);
        QFETCH(bool, laterHasBus);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, firstLogs);

        const auto first = launch(firstHasBus);
        QByteArray firstOutput;
        QVERIFY2(waitForOutput(*first, firstOutput, startLine), firstOutput.constData());
        if (firstHasBus) {
            // Asks the bus which process owns the name and compares it with the child's own id, so
            // a stray instance on the same bus cannot pass for the first one.
            const QDBusReply<uint> owner = QDBusConnection::sessionBus().interface()->servicePid(
                QStringLiteral("com.joltmate.Joltmate"));
            QVERIFY2(owner.isValid(), qPrintable(owner.error().message()));
            QCOMPARE(qint64(owner.value()), first->processId());
        }

        for (const QStringList &arguments : {QStringList{}, QStringList{"--settings"}}) {
            const auto later = launch(laterHasBus, arguments);
            QVERIFY(later->waitForFinished(exitTimeoutMs));
            const QByteArray out = later->readAllStandardOutput();
            QCOMPARE(later->exitCode(), 0);
            // One newline means that the answer is the whole standard output, with no start line
            // before or after it.
            QCOMPARE(out.count('\n'), 1);
            QVERIFY2(out.startsWith("Joltmate is already running") && out.contains(answer),
                     out.constData());
            if (!firstLogs.isEmpty()) {
                // Cleared for each launch, or the lines logged for the first one would satisfy the
                // check for the second. The two waits then share the buffer, because one read may
                // bring both lines.
                firstOutput.clear();
                QVERIFY2(waitForOutput(*first, firstOutput, firstLogs), firstOutput.constData());
                QVERIFY2(waitForOutput(*first, firstOutput, "Open the settings window"),
                         firstOutput.constData());
            }
        }
        QCOMPARE(first->state(), QProcess::Running);
        stop(*first);
    }

    void settingsOptionOnTheFirstLaunch()
    {
        const auto first = launch(true, {QStringLiteral("--settings")});
        QByteArray seen;
        QVERIFY2(waitForOutput(*first, seen, "Open the settings window"), seen.constData());
        // The window opens because of the launch's own option; this text would mean that the
        // request came from another process.
        QVERIFY(!seen.contains("Another launch"));
        stop(*first);
    }

    void ownerThatDoesNotAnswerStartsNoSecondMonitor()
    {
        // This test takes the name without the object behind it: the call fails.
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString name = QStringLiteral("com.joltmate.Joltmate");
        // With the name owned by the test process, the launch finds it taken and has nobody who
        // can answer its request.
        QVERIFY(bus.registerService(name));
        const auto later = launch(true);
        QVERIFY(later->waitForFinished(exitTimeoutMs));
        // Given back before the checks below, which return at the first failure; a name still held
        // would look like a running instance to later tests.
        bus.unregisterService(name);
        const QByteArray out = later->readAllStandardOutput();
        const QByteArray err = later->readAllStandardError();
        // Code 1 sets this case apart from a successful handover, which ends with 0.
        QCOMPARE(later->exitCode(), 1);
        QVERIFY2(!out.contains(startLine) && !err.contains(startLine), out.constData());
        QVERIFY2(err.contains("Joltmate is already running but did not answer"), err.constData());
    }

    void simultaneousLaunchesLeaveOne_data()
    {
        QTest::addColumn<bool>("withBus");
        QTest::newRow("session bus") << true;
        QTest::newRow("lock file") << false;
    }

    void simultaneousLaunchesLeaveOne()
    {
        QFETCH(bool, withBus);
        constexpr int launches = 5;
        std::vector<std::unique_ptr<QProcess>> processes;
        // launch() waits only until the process exists, not for its start line, so the five
        // compete for the claim while they start up.
        for (int i = 0; i < launches; ++i)
            processes.push_back(launch(withBus));
        for (const auto &process : processes)
            QVERIFY(process->state() != QProcess::Starting);

        // All but one end by themselves.
        QTRY_COMPARE_WITH_TIMEOUT(
            std::count_if(processes.cbegin(), processes.cend(),
                          [](const auto &p) { return p->state() == QProcess::NotRunning; }),
            launches - 1, exitTimeoutMs);
        // Time for the last process to end too, if it wrongly gave way to the others; `running`
        // would then stay null and fail the check after the loop.
        QTest::qWait(500);
        QProcess *running = nullptr;
        for (const auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                QVERIFY2(!running, "two instances are running");
                running = process.get();
                continue;
            }
            const QByteArray out = process->readAllStandardOutput();
            QCOMPARE(process->exitCode(), 0);
            QVERIFY2(out.startsWith("Joltmate is already running"), out.constData());
        }
        QVERIFY(running);
        QVERIFY(waitForStartLine(*running));
        stop(*running);
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
