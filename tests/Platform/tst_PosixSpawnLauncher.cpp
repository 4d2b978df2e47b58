/*
 * Runs real programs, such as /bin/sh scripts, through PosixSpawnLauncher and checks their output,
 * status, environment, signals and clean-up. runToEnd() starts a request, turns the event loop
 * until the child reports its end and returns what was collected; tests that signal or drop a
 * running child call the launcher themselves. The tests share one process, so its environment,
 * working directory, signal settings and open descriptors carry over from one to the next.
 */
#include "Platform/Linux/Common/OwnVariables.h"
#include "Platform/Linux/Processes/PosixSpawnLauncher.h"
#include "support/Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>

namespace {

// A failed start returns these defaults, and status also stays -1 when the time runs out, so a
// check of the status notices both.
struct Run {
    QByteArray output;
    QByteArray error;
    int status = -1;
    bool outputBeforeFinish = true;
};

// Starts the child and runs the event loop until it has finished.
Run runToEnd(const ChildProcessRequest &request, int timeoutMs = 10000)
{
    PosixSpawnLauncher launcher;
    QString error;
    // After a timeout the child is destroyed on return, ahead of the launcher;
    // aDestroyedChildIsKilledAndReaped() checks that this ends the process.
    const auto child = launcher.start(request, &error);
    if (!child) {
        qWarning("start failed: %s", qPrintable(error));
        return {};
    }
    Run run;
    bool finished = false;
    QObject::connect(child.get(), &ChildProcess::standardOutput, [&](const QByteArray &chunk) {
        run.output += chunk;
        // One chunk after finished() turns this false for good. A chunk that would need another
        // turn of the loop is not collected at all and shows up as missing output instead.
        run.outputBeforeFinish = run.outputBeforeFinish && !finished;
    });
    QObject::connect(child.get(), &ChildProcess::standardError,
                     [&](const QByteArray &chunk) { run.error += chunk; });
    QObject::connect(child.get(), &ChildProcess::finished, [&](int status) {
        run.status = status;
        finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return run;
}

ChildProcessRequest shell(const QString &script)
{
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, QString(), std::nullopt};
}

bool processExists(qint64 pid)
{
    // Signal 0 sends nothing and only asks whether the pid exists. A zombie still counts as
    // existing, so for a child of ours false also means that it has been reaped.
    return ::kill(pid_t(pid), 0) == 0;
}

// Before any thread, as main() sets ours; the user's variable was there before us.
void setVariables()
{
    ::setenv("JOLTMATE_USERS_OWN", "kept", 1);
    OwnVariables::set("JOLTMATE_OURS", "1");
}
Q_CONSTRUCTOR_FUNCTION(setVariables)

int openDescriptors()
{
    // Pipes and sockets are listed only because of QDir::System. The count is of use only against
    // one taken earlier in the same test.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

class PosixSpawnLauncherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void collectsStreamsAndStatus_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<int>("status");
        QTest::newRow("both streams")
            << "echo out; echo err >&2; exit 3" << QByteArray("out\n") << QByteArray("err\n") << 3;
        QTest::newRow("silent") << "exit 0" << QByteArray() << QByteArray() << 0;
        // A child ended by a signal reports the signal's number as its status, here 15 for
        // SIGTERM.
        QTest::newRow("ended by SIGTERM") << "kill -TERM $$" << QByteArray() << QByteArray() << 15;
        QTest::newRow("ended by SIGKILL") << "kill -KILL $$" << QByteArray() << QByteArray() << 9;
        // The last words before the end still arrive, before finished().
        QTest::newRow("output then signal")
            << "echo last; kill -KILL $$" << QByteArray("last\n") << QByteArray() << 9;
    }
    void collectsStreamsAndStatus()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, error);
        QFETCH(int, status);
        const Run run = runToEnd(shell(script));
        QCOMPARE(run.output, output);
        QCOMPARE(run.error, error);
        QCOMPARE(run.status, status);
        QVERIFY(run.outputBeforeFinish);
    }

    // A Linux pipe holds 64 KiB by default, so each head blocks until its stream is read. If one
    // stream were read to its end first, the shell would wait for the blocked head and keep that
    // stream open: neither side could go on, and runToEnd() would give up with status -1.
    void bothStreamsAreDrainedWhileTheChildRuns()
    {
        // Far more than a pipe holds, on both streams at once.
        const Run run = runToEnd(shell(
            QStringLiteral("head -c 3000000 /dev/zero & head -c 3000000 /dev/zero >&2; wait")));
        QCOMPARE(run.output.size(), 3000000);
        QCOMPARE(run.error.size(), 3000000);
        QCOMPARE(run.status, 0);
    }

    void inputDirectoryAndArguments()
    {
        QTemporaryDir dir;
        // "sh" becomes $0, so "$@" holds "a b" and "$(x)", and printf repeats its format to print
        // a b|$(x)|. A second pass through a shell would split the first and run the other. cat
        // ends only once its input is closed.
        ChildProcessRequest request{
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("pwd; printf '%s|' \"$@\"; echo; cat"),
             QStringLiteral("sh"), QStringLiteral("a b"), QStringLiteral("$(x)")},
            dir.path(),
            QByteArray("from stdin\n")};
        const Run run = runToEnd(request);
        QCOMPARE(QString::fromUtf8(run.output),
                 QDir(dir.path()).canonicalPath() + QStringLiteral("\na b|$(x)|\nfrom stdin\n"));
    }

    // A program that is no shell sees PWD as a shell's cd would leave it; a shell handed a
    // stale one would walk up the tree to find where it is.
    void pwdNamesTheWorkingDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString printenv = QStringLiteral("/usr/bin/printenv");
        const auto pwdIn = [&](const QString &directory) {
            return runToEnd({printenv, {QStringLiteral("PWD")}, directory, std::nullopt}).output;
        };
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QByteArray relative = pwdIn(QStringLiteral("sub/../sub"));
        // Restored before the results are compared, since a failed QCOMPARE returns at once and
        // would leave the process in a directory about to be deleted.
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(pwdIn(dir.path() + QStringLiteral("/sub/")),
                 QFile::encodeName(dir.path() + QStringLiteral("/sub\n")));
        QCOMPARE(relative, QFile::encodeName(dir.path() + QStringLiteral("/sub\n")));
        // Without a directory of its own the child keeps ours, PWD and all.
        qputenv("PWD", "/somewhere/else");
        QCOMPARE(pwdIn(QString()), QByteArray("/somewhere/else\n"));
    }

    // What we set for ourselves (the media backend, a headless display) would change how a
    // user's program runs.
    void childrenGetTheUsersEnvironmentOnly()
    {
        // Unless the variable is set here, "unset" from the child proves nothing. The form
        // ${NAME-unset} prints that word only for a missing variable, not for an empty one.
        QVERIFY(qEnvironmentVariableIsSet("JOLTMATE_OURS"));
        const Run run = runToEnd(
            shell(QStringLiteral("echo \"${JOLTMATE_USERS_OWN-unset} ${JOLTMATE_OURS-unset}\"")));
        QCOMPARE(run.output, QByteArray("kept unset\n"));
        QProcessEnvironment forChildren = OwnVariables::forChildren();
        QCOMPARE(forChildren.value(QStringLiteral("JOLTMATE_USERS_OWN")), QStringLiteral("kept"));
        QVERIFY(!forChildren.contains(QStringLiteral("JOLTMATE_OURS")));
    }

    void startFailuresNameTheirCause_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("named");
        QTest::newRow("missing program") << "/nonexistent/prog" << QString() << "/nonexistent/prog";
        QTest::newRow("missing directory") << "/bin/sh"
                                           << "/nonexistent-dir"
                                           << "/nonexistent-dir";
    }
    void startFailuresNameTheirCause()
    {
        QFETCH(QString, program);
        QFETCH(QString, directory);
        QFETCH(QString, named);
        // Taken before the start, so that a pipe end left open by the failure shows as a higher
        // count.
        const int before = openDescriptors();
        PosixSpawnLauncher launcher;
        QString error;
        QVERIFY(!launcher.start({program, {}, directory, std::nullopt}, &error));
        QVERIFY2(error.contains(named) && error.contains(QStringLiteral("No such file")),
                 qPrintable(error));
        QCOMPARE(openDescriptors(), before);
    }

    void terminateReachesTheWholeGroup()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("grandchild"));
        PosixSpawnLauncher launcher;
        QString error;
        const auto child = launcher.start(
            shell(QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(pidFile)), &error);
        QVERIFY2(child, qPrintable(error));
        // The shell creates the file before echo fills it, so the test waits for content, not for
        // existence.
        QTRY_VERIFY(QFile(pidFile).size() > 0);
        const qint64 grandchild = readFile(pidFile).trimmed().toLongLong();
        QVERIFY(processExists(grandchild));
        QSignalSpy finished(child.get(), &ChildProcess::finished);
        child->terminate();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.front().front().toInt(), 15);
        // With its shell dead, the sleep is reaped by another process at a time not known here,
        // hence the repeated check.
        QTRY_VERIFY(!processExists(grandchild));
    }

    void killEndsAChildThatIgnoresTermination()
    {
        PosixSpawnLauncher launcher;
        QString error;
        const auto child = launcher.start(
            shell(QStringLiteral("trap '' TERM; echo ready; while :; do sleep 0.05; done")),
            &error);
        QVERIFY2(child, qPrintable(error));
        QSignalSpy ready(child.get(), &ChildProcess::standardOutput);
        // "ready" is printed once the trap is set; a SIGTERM sent sooner could still end the
        // shell.
        QVERIFY(ready.wait(5000));
        QSignalSpy finished(child.get(), &ChildProcess::finished);
        child->terminate();
        QVERIFY(!finished.wait(300));
        child->kill();
        QVERIFY(finished.wait(5000));
        QCOMPARE(child->status(), 9);
        QVERIFY(!child->isRunning());
    }

    void signalsStartAtTheirDefaults()
    {
        // What this process blocks or ignores must not make the child immune.
        sigset_t blocked, previous;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
        const auto oldPipe = ::signal(SIGPIPE, SIG_IGN);
        const auto oldTerm = ::signal(SIGTERM, SIG_IGN);
        // Blocked and ignored signals both survive exec. If the child inherited them, its kill
        // would have no effect, and it would sleep 5 s and end with 0, still within the 10 s of
        // runToEnd().
        const Run run = runToEnd(shell(QStringLiteral("kill -TERM $$; sleep 5")));
        ::signal(SIGTERM, oldTerm);
        ::signal(SIGPIPE, oldPipe);
        // Restored before the comparison, which returns on failure and would leave SIGTERM blocked
        // for later tests.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        QCOMPARE(run.status, 15);
    }

    void aDestroyedChildIsKilledAndReaped()
    {
        const int before = openDescriptors();
        qint64 pid = 0;
        {
            PosixSpawnLauncher launcher;
            QString error;
            const auto child = launcher.start(shell(QStringLiteral("sleep 30")), &error);
            QVERIFY2(child, qPrintable(error));
            pid = child->processId();
            QVERIFY(child->isRunning());
        }
        // Reaped, not a zombie: the pid is gone at once.
        QVERIFY(!processExists(pid));
        // -1 means that there is no such child left to wait for; 0 would mean that it still runs,
        // and the pid itself that a zombie had been waiting.
        QCOMPARE(::waitpid(pid_t(pid), nullptr, WNOHANG), -1);
        QCOMPARE(openDescriptors(), before);
    }

    void manyRunsLeaveNoDescriptorBehind()
    {
        const int before = openDescriptors();
        for (int i = 0; i < 20; ++i)
            QCOMPARE(runToEnd(shell(QStringLiteral("echo x"))).output, QByteArray("x\n"));
        // Objects handed to deleteLater() are freed only when this event is delivered, and no
        // event loop runs between the last child and the count. Descriptors they still held would
        // be counted as left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(openDescriptors(), before);
    }
};

QTEST_GUILESS_MAIN(PosixSpawnLauncherTest)
#include "tst_PosixSpawnLauncher.moc"
