/*
 * Runs real zsh scripts through ShellScriptAction and compares the returned result and the entries
 * in the shared LogStore with what each script should give. The helpers form one path: writeScript
 * puts a file in a temporary folder, run executes the action and lets its entries land, and
 * entriesFor reads the store back as plain values. RecordingLauncher stands between the action and
 * the platform's launcher, so tests can tell a run by a waiting, prepared shell from one started
 * at the event. The store is shared by the whole process: init empties it before a test, and tests
 * that check a second run empty it again in between.
 */
#include "Actions/ShellScriptAction.h"
#include "Logging/LogStore.h"
#include "Platform/Platform.h"
#include "Platform/ProcessLauncher.h"
#include "support/LogCapture.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The part of a log entry that tests compare. Source and path are left out here because entriesFor
// looks at them itself.
struct Entry {
    QString output;
    bool isError;
    // Compares both fields. QCOMPARE on whole lists and the QList::count calls in the concurrency
    // test rely on it.
    friend bool operator==(const Entry &, const Entry &) = default;
};
using Entries = QList<Entry>;

// QTest finds this overload through the argument's namespace and prints its text when a comparison
// of entries fails. The output is cut to 200 characters to keep a failure readable.
char *toString(const Entry &e)
{
    const QString text =
        (e.isError ? QStringLiteral("error: ") : QStringLiteral("output: ")) + e.output.left(200);
    // QTest releases the text with delete[], which fits the new[] in qstrdup.
    return qstrdup(qPrintable(text));
}

// Opening for writing truncates, so a second call on the same path replaces the script. The file
// closes on return, before a shell can be asked to read it. The folder must exist already, and no
// execute bit is set, since zsh gets the file as an argument. Returning the path lets calls nest
// inside setScriptPath.
QString writeScript(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Aborts the program, because a script that was not written would otherwise look like a
    // failure of the action, such as status 127.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

// Drives the coroutine to its end on the event loop, then keeps the loop turning for 20 ms more.
// Callers may read the store straight afterwards, and times measured around this call include the
// extra wait.
ActionResult run(ShellScriptAction &action)
{
    const ActionResult result =
        QCoro::waitFor(action.execute({TriggerType::slap, QDateTime::currentDateTimeUtc(), {}}));
    QTest::qWait(20); // the log entries land on a later turn
    return result;
}

// Newest first, as the store keeps them; every entry must name the script.
Entries entriesFor(const QString &path)
{
    Entries entries;
    for (const LogEntry &e : LogStore::shared().entries()) {
        // A foreign source or path prints a warning, but the entry stays in the list and so still
        // counts in the caller's comparison.
        if (e.source != QLatin1String("Shell Script") || e.filePath != path)
            qWarning() << "unexpected entry" << e.source << e.filePath;
        entries.append({e.output, e.isError});
    }
    return entries;
}

// The real launcher, noting what it was asked to start; it can be made to refuse the
// prepared shell (as when the shell cannot start ahead of the event) or everything.
class RecordingLauncher : public ProcessLauncher {
public:
    // Notes the request before deciding on a refusal, so refused starts are counted too. A request
    // with handOverChannel set is one for a prepared shell, and its process id is kept only if the
    // child really started.
    std::unique_ptr<ChildProcess> start(const ChildProcessRequest &request, QString *error) override
    {
        requests.append(request);
        if (refuseAll || (refusePrepared && request.handOverChannel)) {
            *error = QStringLiteral("cannot start /bin/zsh: No such file or directory");
            return nullptr;
        }
        auto child = m_real->start(request, error);
        if (child && request.handOverChannel)
            preparedPids.append(pid_t(child->processId()));
        return child;
    }
    // Counts starts that were asked for, refused ones included. The size of requests minus this
    // number gives the usual starts.
    int preparedStarts() const
    {
        return int(std::count_if(requests.begin(), requests.end(),
                                 [](const ChildProcessRequest &r) { return r.handOverChannel; }));
    }

    // In the order of asking; tests index into it to see which kind of start came when.
    QList<ChildProcessRequest> requests;
    // Kept as plain numbers, so a test can still probe a process after the action has dropped its
    // child.
    QList<pid_t> preparedPids;
    // Refuses only requests with a hand-over channel; a usual start still reaches the real
    // launcher.
    bool refusePrepared = false;
    bool refuseAll = false;

private:
    std::shared_ptr<ProcessLauncher> m_real = Platform::createProcessLauncher();
};

// Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists, so a
// false answer for a child means that it has ended and been reaped too.
bool isAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

// Waits without running the event loop, so the launcher has not yet seen the end.
bool becomesZombie(pid_t pid)
{
    // 400 turns of 5 ms give up after about two seconds.
    for (int i = 0; i < 400; ++i) {
        // Opened anew on each turn to get the current state. The entry stays in /proc until the
        // parent reaps the process, which cannot happen here through the event loop.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // The state letter follows the command name, which stands in parentheses, so ") Z " marks
        // a zombie.
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            return true;
        ::usleep(5000);
    }
    return false;
}

// What a script printed and how it ended, run once with a shell started at the event and
// once with the prepared one.
struct Outcome {
    // Holds "ok" or the error's text, so two runs can be compared as strings.
    QString result;
    Entries entries;
    QString problem; // the run did not go the way it was asked to
};

// Builds a fresh action and launcher for the one run, so the counted starts belong to it alone,
// and reports a run that took the wrong way in problem instead of failing itself.
Outcome runOnce(const QString &path, bool prepared)
{
    LogStore::shared().clear();
    auto launcher = std::make_shared<RecordingLauncher>();
    ShellScriptAction action(launcher);
    // Has to come before setScriptPath, which already starts a waiting shell when preparing is on.
    action.setPreparesShell(prepared);
    action.setScriptPath(path);
    QString problem;
    // Asked before the run, because the run uses the waiting shell up.
    if (action.hasPreparedShell() != prepared)
        problem = prepared ? QStringLiteral("no prepared shell") : QStringLiteral("unasked shell");
    const ActionResult result = run(action);
    // The prepared way starts the next shell after the run, and no other.
    const int usualStarts = int(launcher->requests.size()) - launcher->preparedStarts();
    // A prepared run may ask for two shells, the one that ran and the next: 2 requests - 2
    // prepared = 0 usual starts. Had it fallen back, 3 requests with 2 prepared would leave 1
    // usual start and be reported. With preparing off, exactly 1 usual and 0 prepared starts are
    // accepted.
    if (usualStarts != (prepared ? 0 : 1) || launcher->preparedStarts() > (prepared ? 2 : 0))
        problem += QStringLiteral(" %1 usual starts, %2 prepared")
                       .arg(usualStarts)
                       .arg(launcher->preparedStarts());
    return {result.succeeded() ? QStringLiteral("ok") : result.error()->text, entriesFor(path),
            problem};
}

} // namespace

class ShellScriptActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest skips the test functions when this one fails, so a missing shell gives one clear
    // message instead of a failure in test after test.
    void initTestCase()
    {
        QVERIFY2(QFileInfo(QStringLiteral("/bin/zsh")).isExecutable(),
                 "/bin/zsh is missing: install the Debian package zsh (scripts/install-deps)");
    }
    // Called before each test function and each data row, so entries of one row cannot reach the
    // next.
    void init() { LogStore::shared().clear(); }

    void identity()
    {
        ShellScriptAction action(Platform::createProcessLauncher());
        QCOMPARE(action.id(), QStringLiteral("runShellScript"));
        QCOMPARE(action.name(), QStringLiteral("Run Shell Script"));
        QCOMPARE(action.scriptPath(), QString());
        // The default that applies when the constructor gets no second argument.
        QCOMPARE(action.timeout(), 30s);
    }

    void recordsOutputAndStatus_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<Entries>("entries");
        QTest::newRow("hello") << QByteArray("echo hello\n") << 0 << Entries{{"hello", false}};
        // A failing script that printed nothing gets an entry made from its status. The next row
        // also fails but has output, so no such entry is expected there.
        QTest::newRow("silent exit 3")
            << QByteArray("exit 3\n") << 3 << Entries{{"Exited with code 3", true}};
        // The entry for standard output is written first and the one for standard error second,
        // which puts "err" at the front of a newest-first list.
        QTest::newRow("both streams, error newest")
            << QByteArray("echo out\necho err >&2\nexit 1\n") << 1
            << Entries{{"err", true}, {"out", false}};
        // Text on standard error makes an error entry even though the run succeeds, and the blanks
        // around it are trimmed.
        QTest::newRow("stderr only")
            << QByteArray("echo ' oops ' >&2\n") << 0 << Entries{{"oops", true}};
        // Both streams trim to nothing, and a status of 0 adds no entry in their place.
        QTest::newRow("blanks only, exit 0")
            << QByteArray("printf '  \\n\\t\\n'\nprintf ' \\n' >&2\n") << 0 << Entries{};
        QTest::newRow("blanks only, exit 2")
            << QByteArray("printf '  \\n\\t\\n'\nprintf ' \\n' >&2\nexit 2\n") << 2
            << Entries{{"Exited with code 2", true}};
        // Only the two ends are trimmed: the blank line and the indent before "b" stay as printed.
        QTest::newRow("inner lines kept")
            << QByteArray("printf '\\n  a\\n\\n b  \\n\\n'\n") << 0 << Entries{{"a\n\n b", false}};
        // The byte 0xff cannot occur in UTF-8, so the output is dropped as a whole, its readable
        // "ok" included, and the status entry takes its place.
        QTest::newRow("not UTF-8 counts as empty") << QByteArray("printf 'ok\\xff'\nexit 4\n") << 4
                                                   << Entries{{"Exited with code 4", true}};
        QTest::newRow("UTF-8 kept")
            << QByteArray("echo 'grüße ✓'\n") << 0 << Entries{{QStringLiteral("grüße ✓"), false}};
        // The file is handed to zsh as its script, where the first line is merely a comment.
        // $ZSH_NAME proves which interpreter ran it.
        QTest::newRow("interpreter line ignored")
            << QByteArray("#!/usr/bin/python3\necho $ZSH_NAME\n") << 0 << Entries{{"zsh", false}};
    }
    void recordsOutputAndStatus()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, status);
        QFETCH(Entries, entries);
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("s.sh")), script));

        const ActionResult result = run(action);
        if (status == 0) {
            QVERIFY(result.succeeded());
        } else {
            QVERIFY(!result.succeeded());
            // The text carries the bare status in a fixed form, while the description below words
            // it for people.
            QCOMPARE(result.error()->text, QStringLiteral("nonZeroExit(%1)").arg(status));
            QCOMPARE(result.error()->description,
                     QStringLiteral("Script exited with code %1").arg(status));
        }
        QCOMPARE(entriesFor(action.scriptPath()), entries);
    }

    // An action without a script counts as a successful run: it writes one line to the diagnostic
    // log and nothing to the store.
    void emptyPathOnlyWritesADiagnostic()
    {
        LogCapture log;
        ShellScriptAction action(Platform::createProcessLauncher());
        QVERIFY(run(action).succeeded());
        QCOMPARE(log.messages(QStringLiteral("ShellScriptAction")),
                 QStringList{QStringLiteral("ShellScriptAction: no script path configured")});
        QVERIFY(LogStore::shared().entries().isEmpty());
    }

    // The folder exists, so the shell starts and complains itself. That gives status 127 and one
    // error entry with its message, unlike the next test, where no shell comes up.
    void missingScriptIsReportedByTheShell()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(dir.filePath(QStringLiteral("gone.sh")));
        const ActionResult result = run(action);
        QCOMPARE(result.error()->text, QStringLiteral("nonZeroExit(127)"));
        const Entries entries = entriesFor(action.scriptPath());
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries[0].isError);
        QVERIFY2(entries[0].output.contains(QStringLiteral("gone.sh")),
                 qPrintable(entries[0].output));
    }

    void launchFailureIsThePlatformErrorAndLogsNothing()
    {
        // The working directory, the script's folder, does not exist: the child never starts.
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(QStringLiteral("/nonexistent-folder/s.sh"));
        const ActionResult result = run(action);
        QVERIFY(!result.succeeded());
        // The prefix belongs to scripts that ran and failed. Its absence shows that the error came
        // from the start.
        QVERIFY(!result.error()->text.startsWith(QStringLiteral("nonZeroExit")));
        QVERIFY(!result.error()->description.isEmpty());
        QVERIFY(LogStore::shared().entries().isEmpty());
    }

    void runsInTheScriptsFolderWithTheInheritedEnvironment()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        writeScript(dir.filePath(QStringLiteral("sub/data.txt")), "from the folder\n");
        // Set before the path is given, because setting a path can already start the shell that
        // will run the script.
        qputenv("JOLTMATE_TEST_MARK", "inherited");
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("sub/s.sh")),
                                         "cat data.txt\necho $JOLTMATE_TEST_MARK $#\n"));
        QVERIFY(run(action).succeeded());
        // Both lines are one entry, since a stream is logged as a whole. The 0 is $#, as the
        // script gets no arguments.
        QCOMPARE(entriesFor(action.scriptPath()),
                 (Entries{{"from the folder\ninherited 0", false}}));
    }

    // The folder and file names hold blanks, quotes, a semicolon and command substitutions. If a
    // part of the path were read as shell text, a touch would leave a file behind.
    void aPathIsOneArgumentNeverShellText()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("a b 'q' \"d\" $(touch pwned1) ;x"));
        QVERIFY(QDir().mkpath(folder));
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(writeScript(
            folder + QStringLiteral("/run $(touch pwned2) `touch pwned3`.sh"), "echo ran\n"));
        QVERIFY(run(action).succeeded());
        QCOMPARE(entriesFor(action.scriptPath()), (Entries{{"ran", false}}));
        // Looks where such a touch could have run: the temporary folder, the script's own folder
        // and the test's current one. The filter matches the beginning of a name, so the script,
        // which has "pwned" further in, does not count.
        for (const QString &where : {dir.path(), folder, QDir::currentPath()})
            QCOMPARE(QDir(where).entryList({QStringLiteral("pwned*")}), QStringList());
    }

    void aPathChangedDuringARunKeepsItsEntries()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        const QString first =
            writeScript(dir.filePath(QStringLiteral("first.sh")), "sleep 0.3\necho first\n");
        action.setScriptPath(first);
        // The task begins at once and suspends while the script sleeps, so the path below changes
        // in the middle of the run. The second file is not even written.
        auto running = action.execute({TriggerType::slap, QDateTime::currentDateTimeUtc(), {}});
        action.setScriptPath(dir.filePath(QStringLiteral("second.sh")));
        QVERIFY(QCoro::waitFor(std::move(running)).succeeded());
        QTest::qWait(20);
        QCOMPARE(entriesFor(first), (Entries{{"first", false}}));
    }

    void aScriptPastTheTimeoutIsTerminated()
    {
        QTemporaryDir dir;
        LogCapture log;
        ShellScriptAction action(Platform::createProcessLauncher(), 1s);
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("slow.sh")), "sleep 8\n"));
        QElapsedTimer clock;
        clock.start();
        const ActionResult result = run(action);
        // The lower bound leaves 100 ms for coarse timers around the 1 s timeout. The upper one
        // stays well below the script's 8 s, so a script that was left to finish would fail here.
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 5000,
                 qPrintable(QString::number(clock.elapsed())));
        // 15 is the number of SIGTERM. A script ended by a signal reports the bare number, not 128
        // + 15 as a shell's $? would.
        QCOMPARE(result.error()->text, QStringLiteral("nonZeroExit(15)"));
        QCOMPARE(log.messages(QStringLiteral("ShellScriptAction")),
                 QStringList{QStringLiteral(
                     "ShellScriptAction: script exceeded 1s timeout — terminating")});
        QCOMPARE(entriesFor(action.scriptPath()), (Entries{{"Exited with code 15", true}}));
    }

    void aPathThatLooksLikeAnOptionIsStillTheScript_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("long option") << "--version";
        QTest::newRow("short options") << "-x.sh";
        QTest::newRow("lone dash") << "-";
    }
    // Names beginning with a dash must reach zsh as the file to run, not as its options. The
    // script's $# of 0 shows that nothing was taken as an argument either.
    void aPathThatLooksLikeAnOptionIsStillTheScript()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        writeScript(dir.filePath(name), "echo ran $#\n");
        const QString previous = QDir::currentPath();
        // The bare name is resolved against the current folder, so the test moves there before the
        // path is set and stays until the run is over.
        QDir::setCurrent(dir.path());
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(name); // relative, as a settings file may hold it
        const ActionResult result = run(action);
        // Goes back before the checks, because a failed check leaves the function at once and
        // later tests would run in a deleted folder.
        QDir::setCurrent(previous);
        QVERIFY(result.succeeded());
        QCOMPARE(entriesFor(name), (Entries{{"ran 0", false}}));
    }

    void theTimeoutEndsWhatTheScriptStarted()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher(), 500ms);
        // The script puts the process id of its background sleep into a file in its own folder, so
        // the test can look for that process after the timeout.
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("spawns.sh")),
                                         "sleep 30 &\necho $! > child.pid\nsleep 30\n"));
        QCOMPARE(run(action).error()->text, QStringLiteral("nonZeroExit(15)"));
        QFile pidFile(dir.filePath(QStringLiteral("child.pid")));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t child = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(child > 0);
        // Polls, because the orphan vanishes only once its new parent has reaped it. The default
        // five seconds of polling are far below the 30 s it would sleep if left alone.
        QTRY_VERIFY(::kill(child, 0) != 0);
    }

    void aScriptIgnoringTheTimeoutIsKilled()
    {
        QTemporaryDir dir;
        LogCapture log;
        ShellScriptAction action(Platform::createProcessLauncher(), 300ms);
        // An ignored signal stays ignored in the programs a shell starts, so neither the loop nor
        // its short sleeps react to SIGTERM. Only SIGKILL, number 9, ends this script.
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("stubborn.sh")),
                                         "trap '' TERM\nwhile :; do sleep 0.05; done\n"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(action).error()->text, QStringLiteral("nonZeroExit(9)"));
        // The 3000 ms on top of the grace period cover the 300 ms timeout, the start of the shell
        // and the wait in run.
        QVERIFY2(clock.elapsed() < ShellScriptAction::killGrace.count() + 3000,
                 qPrintable(QString::number(clock.elapsed())));
        // The order matters: the request to terminate comes first and the kill only after it was
        // ignored.
        QCOMPARE(
            log.messages(QStringLiteral("ShellScriptAction")),
            (QStringList{
                QStringLiteral("ShellScriptAction: script exceeded 0.3s timeout — terminating"),
                QStringLiteral(
                    "ShellScriptAction: script ignored the termination request — killing")}));
        QCOMPARE(entriesFor(action.scriptPath()), (Entries{{"Exited with code 9", true}}));
    }

    // Starts two runs more than the bound without waiting in between. Exactly two must come back
    // refused, and the others must finish normally.
    void runsBeyondTheBoundAreRefusedWithAnEntry()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(
            writeScript(dir.filePath(QStringLiteral("slow.sh")), "sleep 0.5\necho done\n"));
        const int extra = 2;
        // Holds the unfinished tasks, since the runs must overlap to fill the slots.
        std::vector<QCoro::Task<ActionResult>> runs;
        for (int i = 0; i < ShellScriptAction::maxConcurrentRuns + extra; ++i)
            runs.push_back(
                action.execute({TriggerType::usbConnect, QDateTime::currentDateTimeUtc(), {}}));
        int refused = 0;
        for (auto &running : runs) {
            // Tasks can only be moved, not copied. Waiting for one turns the loop for the others
            // as well, so the runs finish side by side and not one after another.
            const ActionResult result = QCoro::waitFor(std::move(running));
            if (!result.succeeded()) {
                QCOMPARE(
                    result.error()->text,
                    QStringLiteral("tooManyRuns(%1)").arg(ShellScriptAction::maxConcurrentRuns));
                ++refused;
            }
        }
        QCOMPARE(refused, extra);
        QTest::qWait(20);
        const Entries entries = entriesFor(action.scriptPath());
        const Entry refusal{QStringLiteral("Not run: %1 runs of this script are still in progress")
                                .arg(ShellScriptAction::maxConcurrentRuns),
                            true};
        // Counted and not compared in order, because the ends of parallel runs may come in
        // differing order.
        QCOMPARE(entries.count(refusal), extra);
        // The exact count also shows that the refused runs did not execute the script.
        QCOMPARE(entries.count(Entry{"done", false}), ShellScriptAction::maxConcurrentRuns);
        // The slots are free again once the runs have ended.
        LogStore::shared().clear();
        QVERIFY(run(action).succeeded());
    }

    void aQuickScriptIsNotTerminated()
    {
        QTemporaryDir dir;
        LogCapture log;
        ShellScriptAction action(Platform::createProcessLauncher(), 200ms);
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("quick.sh")), "exit 0\n"));
        QVERIFY(run(action).succeeded());
        // Waits past the 200 ms timeout: a timer that outlived its run would write its line now.
        QTest::qWait(300);
        QVERIFY(log.messages(QStringLiteral("ShellScriptAction")).isEmpty());
    }

    // Neither stream may block the script by filling its pipe, and the store must keep only the
    // beginning of each, with a note of the full size.
    void megabytesOfOutputFinishPromptlyAndStayBounded()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        // 10 MB on each stream at once: both pipes are drained while the child runs.
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("loud.sh")),
                                         "yes out | head -c 10000000 &\n"
                                         "yes err | head -c 10000000 >&2\n"
                                         "wait\n"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(run(action).succeeded());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

        const Entries entries = entriesFor(action.scriptPath());
        QCOMPARE(entries.size(), 2);
        for (const Entry &entry : entries) {
            // The 100 spare characters are for the note about the cut, which comes on top of the
            // limit.
            QVERIFY(entry.output.size() < ShellScriptAction::outputLimit + 100);
            // The total in the note shows that bytes past the limit are still read and counted,
            // only not kept.
            QVERIFY2(entry.output.endsWith(
                         QStringLiteral("[output truncated: first %1 of 10000000 bytes shown]")
                             .arg(ShellScriptAction::outputLimit)),
                     qPrintable(entry.output.right(80)));
            // What is kept is the beginning of the output, not its end.
            QVERIFY(entry.output.startsWith(entry.isError ? QStringLiteral("err\nerr")
                                                          : QStringLiteral("out\nout")));
        }
        // Brings the entries to disk first, so the size checked next includes them.
        LogStore::shared().flush();
        // Two entries of about one limit each; the factor 4 leaves room for what the file format
        // adds.
        QVERIFY(QFileInfo(LogStore::shared().fileURL()).size() <
                4 * ShellScriptAction::outputLimit);
    }

    void aCutNeverSplitsACharacter()
    {
        // Two-byte characters straddle the limit: the cut falls before the split one.
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        // Prints 1 + 20000 * 2 = 40001 bytes. The leading "x" puts each two-byte character at an
        // odd offset, so an even limit falls into the middle of one.
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("wide.sh")),
                                         "printf 'x'\nfor i in {1..20000}; do printf 'é'; done\n"));
        QVERIFY(run(action).succeeded());
        const Entries entries = entriesFor(action.scriptPath());
        QCOMPARE(entries.size(), 1);
        // Worked with a limit of 10: (10 - 1) / 2 = 4 characters, and 1 + 4 * 2 = 9 bytes, one
        // less than the limit, which is the number the note gives. The sum needs an even limit.
        const QString expected =
            QStringLiteral("x") + QString((ShellScriptAction::outputLimit - 1) / 2, QChar(0xE9)) +
            QStringLiteral("\n[output truncated: first %1 of 40001 bytes shown]")
                .arg(ShellScriptAction::outputLimit - 1);
        QCOMPARE(entries[0].output, expected);
    }

    // The prepared shell runs the file as `zsh -- <path>` does, checked against a real zsh.
    void aPreparedShellRunsTheScriptAsZshDoes_data()
    {
        QTest::addColumn<QByteArray>("script");
        // ${1-none} prints "none" only if there is no first argument, which tells a missing
        // argument from an empty one.
        QTest::newRow("$0, arguments") << QByteArray("echo \"$0|$#|$*|${1-none}\"\n");
        QTest::newRow("working directory")
            << QByteArray("pwd; pwd -P; echo $PWD ${OLDPWD-unset}\n");
        QTest::newRow("environment")
            << QByteArray("env -u _ | LC_ALL=C sort\n"); // `_` is the last command run
        QTest::newRow("shell's own names")
            << QByteArray("echo $ZSH_NAME $ZSH_SCRIPT $ZSH_ARGZERO ${ZSH_EXECUTION_STRING-unset} "
                          "$SHLVL $-\n");
        QTest::newRow("options") << QByteArray("setopt; echo; set -o | grep -c on\n");
        // Lists parameters whose names begin with p, then REPLY, which zsh's read fills when given
        // no name. What the waiting shell used for itself would show up here.
        QTest::newRow("no variable of ours left")
            << QByteArray("typeset +m 'p*' REPLY; echo ${REPLY-unset}\n");
        // Prints the numbers of the open descriptors, so a hand-over channel left open to the
        // script would add one to the prepared run's line.
        QTest::newRow("descriptors 0-9") << QByteArray(
            "for fd in {0..9}; do [[ -e /proc/$$/fd/$fd ]] && print -n \"$fd \"; done; echo\n"
            "readlink /proc/$$/fd/0\n");
        // The signals a program the script starts inherits: the shell's own mask changes while
        // it forks and waits.
        QTest::newRow("process group leader, signals at defaults")
            << QByteArray("echo $(( $(ps -o pgid= -p $$) == $$ ))\n"
                          "grep -E '^Sig(Ign|Blk)' /proc/self/status\n");
        QTest::newRow("exit") << QByteArray("echo before\nexit 7\necho after\n");
        // return also ends a sourced file, so the prepared shell has to make the script's 5 its
        // own exit status.
        QTest::newRow("return at the top") << QByteArray("echo before\nreturn 5\necho after\n");
        QTest::newRow("last command's status") << QByteArray("false\n");
        QTest::newRow("both streams") << QByteArray("echo out\necho err >&2\nexit 1\n");
        QTest::newRow("stdin is ours") << QByteArray("readlink /proc/$$/fd/0\n");
        QTest::newRow("a trap on exit") << QByteArray("trap 'echo bye' EXIT\necho hi\nexit 2\n");
        QTest::newRow("functions and $0 in them")
            << QByteArray("f() { echo $0 $1 }\nf a\necho $0\n");
        QTest::newRow("unknown command")
            << QByteArray("no-such-command-here\n"); // 127, the shell's message
        QTest::newRow("interpreter line ignored")
            << QByteArray("#!/usr/bin/python3\nprint -r -- $ZSH_NAME\n");
    }
    void aPreparedShellRunsTheScriptAsZshDoes()
    {
        QFETCH(QByteArray, script);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub dir")));
        // Both runs use this one path, so $0, the working directory and the shell's messages must
        // agree to the letter.
        const QString path = writeScript(dir.filePath(QStringLiteral("sub dir/s.sh")), script);
        const Outcome usual = runOnce(path, false);
        const Outcome prepared = runOnce(path, true);
        // Checked before the comparison, since two runs that went the same way would match and
        // prove nothing.
        QVERIFY2(usual.problem.isEmpty(), qPrintable(usual.problem));
        QVERIFY2(prepared.problem.isEmpty(), qPrintable(prepared.problem));
        QCOMPARE(prepared.result, usual.result);
        QCOMPARE(prepared.entries, usual.entries);
    }

    // Where the prepared shell differs: the script is sourced from a -c command, so zsh's
    // own account of where code comes from says so. A script cannot tell otherwise.
    void whatAPreparedShellShowsDifferently_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("usual");
        QTest::addColumn<QString>("prepared");
        QTest::newRow("eval context") << QByteArray("echo $ZSH_EVAL_CONTEXT\n") << "toplevel"
                                      << "cmdarg:file";
        QTest::newRow("function stack") << QByteArray("echo ${#funcstack}\n") << "0"
                                        << "1";
        // These columns hold the result and not output, because both runs fail. Only the status
        // differs: 1 for the usual shell and 126 for the prepared one.
        QTest::newRow("parse error status")
            << QByteArray("echo a\nif then fi(\n") << "nonZeroExit(1)"
            << "nonZeroExit(126)";
    }
    void whatAPreparedShellShowsDifferently()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, usual);
        QFETCH(QString, prepared);
        QTemporaryDir dir;
        const QString path = writeScript(dir.filePath(QStringLiteral("s.sh")), script);
        // Picks what a row compares: the newest output of a successful run, or the error text of a
        // failed one. With no entry at all, value(0) gives an empty one.
        const auto shown = [](const Outcome &o) {
            return o.result == QLatin1String("ok") ? o.entries.value(0).output : o.result;
        };
        QCOMPARE(shown(runOnce(path, false)), usual);
        QCOMPARE(shown(runOnce(path, true)), prepared);
    }

    void aShellIsPreparedAtStartAndAfterEachRun()
    {
        QTemporaryDir dir;
        auto launcher = std::make_shared<RecordingLauncher>();
        ShellScriptAction action(launcher);
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("s.sh")), "echo $$\n"));
        // Setting the path was enough to start a shell; no event has come yet.
        QCOMPARE(launcher->preparedStarts(), 1);
        QVERIFY(run(action).succeeded());
        // The run was the prepared shell itself; the next one waits already.
        QCOMPARE(entriesFor(action.scriptPath()).value(0).output,
                 QString::number(launcher->preparedPids.value(0)));
        // Polls, as the next shell may start on a later turn of the loop.
        QTRY_VERIFY(action.hasPreparedShell());
        QCOMPARE(launcher->preparedStarts(), 2);
        // As many requests as prepared starts, so no shell was started at the event.
        QCOMPARE(launcher->requests.size(), 2);
        // Edits to the file between runs are seen: it is read when the run begins.
        writeScript(action.scriptPath(), "echo edited\n");
        LogStore::shared().clear();
        QVERIFY(run(action).succeeded());
        // The path was not set again, so the shell that was waiting before the edit ran the new
        // text.
        QCOMPARE(entriesFor(action.scriptPath()), (Entries{{"edited", false}}));
    }

    void aNewPathEndsTheWaitingShellAndPreparesAnother()
    {
        QTemporaryDir dir;
        auto launcher = std::make_shared<RecordingLauncher>();
        ShellScriptAction action(launcher);
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("a.sh")), "echo a\n"));
        const pid_t first = launcher->preparedPids.value(0);
        // Makes sure the shell was there to begin with, or the check for its end would pass for
        // nothing.
        QVERIFY(isAlive(first));
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("b.sh")), "echo $0\n"));
        QVERIFY(!isAlive(first)); // killed and reaped, not left waiting
        QCOMPARE(launcher->preparedStarts(), 2);
        QVERIFY(run(action).succeeded());
        // $0 prints the second path, so the shell that ran was set up for the new script and not
        // the old one.
        QCOMPARE(entriesFor(action.scriptPath()), (Entries{{action.scriptPath(), false}}));
        // An empty path leaves nothing to prepare for: the waiting shell goes and no third one
        // takes its place.
        action.setScriptPath({});
        QTRY_VERIFY(!action.hasPreparedShell());
        QVERIFY(!isAlive(launcher->preparedPids.value(1)));
    }

    void aShellThatDiedWhileWaitingFallsBack_data()
    {
        QTest::addColumn<bool>("seenByTheLoop"); // its end noticed before the run, or not
        QTest::newRow("noticed") << true;
        QTest::newRow("not yet noticed") << false;
    }
    // Kills the waiting shell and expects the event to be served all the same by a shell started
    // the usual way.
    void aShellThatDiedWhileWaitingFallsBack()
    {
        QFETCH(bool, seenByTheLoop);
        QTemporaryDir dir;
        auto launcher = std::make_shared<RecordingLauncher>();
        ShellScriptAction action(launcher);
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("s.sh")), "echo ran\n"));
        QVERIFY(action.hasPreparedShell());
        ::kill(launcher->preparedPids.value(0), SIGKILL);
        // The polling macro turns the event loop, so the action learns of the end. The other
        // branch sleeps without the loop, and the action must find the dead shell only when the
        // run begins.
        if (seenByTheLoop)
            QTRY_VERIFY(!action.hasPreparedShell());
        else
            QVERIFY(becomesZombie(launcher->preparedPids.value(0)));
        QVERIFY(run(action).succeeded());
        // A single entry: the script ran once, although two shells were involved.
        QCOMPARE(entriesFor(action.scriptPath()), (Entries{{"ran", false}}));
        // The run went the usual way, and a new shell is prepared after it.
        QCOMPARE(launcher->requests.size() - launcher->preparedStarts(), 1);
        // Request 0 was the shell that died; request 1 is the fallback, with the script's path as
        // an argument after "--".
        QCOMPARE(launcher->requests[1].arguments,
                 (QStringList{QStringLiteral("--"), action.scriptPath()}));
        QTRY_VERIFY(action.hasPreparedShell());
        QCOMPARE(launcher->preparedStarts(), 2);
    }

    void noPreparedShellMeansTheUsualRunAndItsError_data()
    {
        QTest::addColumn<bool>("refuseAll");
        QTest::newRow("only the prepared shell fails to start") << false;
        QTest::newRow("zsh missing") << true;
    }
    // A waiting shell only saves time. If it cannot start, nothing is reported until the run, and
    // then only if the usual start fails too.
    void noPreparedShellMeansTheUsualRunAndItsError()
    {
        QFETCH(bool, refuseAll);
        QTemporaryDir dir;
        auto launcher = std::make_shared<RecordingLauncher>();
        // Both flags are set before the path, since setting it makes the first attempt.
        launcher->refusePrepared = true;
        launcher->refuseAll = refuseAll;
        ShellScriptAction action(launcher);
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("s.sh")), "echo ran\n"));
        QVERIFY(!action.hasPreparedShell());
        const ActionResult result = run(action);
        if (refuseAll) {
            // The launcher's own words arrive unchanged as the error text.
            QCOMPARE(result.error()->text,
                     QStringLiteral("cannot start /bin/zsh: No such file or directory"));
            QVERIFY(LogStore::shared().entries().isEmpty());
        } else {
            QVERIFY(result.succeeded());
            QCOMPARE(entriesFor(action.scriptPath()), (Entries{{"ran", false}}));
        }
    }

    void aMissingScriptGetsTheShellsUsualMessage()
    {
        QTemporaryDir dir;
        auto launcher = std::make_shared<RecordingLauncher>();
        ShellScriptAction action(launcher);
        // Only the file is missing. Its folder exists, so a shell can be started there and wait.
        action.setScriptPath(dir.filePath(QStringLiteral("later.sh")));
        QVERIFY(action.hasPreparedShell());
        const pid_t waiting = launcher->preparedPids.value(0);
        QCOMPARE(run(action).error()->text, QStringLiteral("nonZeroExit(127)"));
        QVERIFY(entriesFor(action.scriptPath())
                    .value(0)
                    .output.contains(QStringLiteral("can't open input file")));
        // The shell waits on and runs the file once it is there.
        QVERIFY(isAlive(waiting));
        writeScript(action.scriptPath(), "echo $$\n");
        LogStore::shared().clear();
        QVERIFY(run(action).succeeded());
        // The script prints its own process id. It equals the one noted before the failed run, so
        // that run left the waiting shell unused.
        QCOMPARE(entriesFor(action.scriptPath()), (Entries{{QString::number(waiting), false}}));
    }

    void blanksBeyondTheLimitStillCountAsEmpty()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("blank.sh")),
                                         "head -c 100000 /dev/zero | tr '\\0' ' '\n"));
        QVERIFY(run(action).succeeded());
        // Neither the blanks nor a note about a cut may be logged: a stream of blanks counts as
        // empty however long it is.
        QCOMPARE(entriesFor(action.scriptPath()), Entries{});
    }
};

QTEST_GUILESS_MAIN(ShellScriptActionTest)
#include "tst_ShellScriptAction.moc"
