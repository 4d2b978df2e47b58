#include "Actions/ShellScriptAction.h"
#include "Logging/LogStore.h"
#include "Platform/Platform.h"
#include "support/LogCapture.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Entry {
    QString output;
    bool isError;
    friend bool operator==(const Entry &, const Entry &) = default;
};
using Entries = QList<Entry>;

char *toString(const Entry &e)
{
    const QString text =
        (e.isError ? QStringLiteral("error: ") : QStringLiteral("output: ")) + e.output.left(200);
    return qstrdup(qPrintable(text));
}

QString writeScript(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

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
        if (e.source != QLatin1String("Shell Script") || e.filePath != path)
            qWarning() << "unexpected entry" << e.source << e.filePath;
        entries.append({e.output, e.isError});
    }
    return entries;
}

} // namespace

class ShellScriptActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(QStringLiteral("/bin/zsh")).isExecutable(),
                 "/bin/zsh is missing: install the Debian package zsh (scripts/install-deps)");
    }
    void init() { LogStore::shared().clear(); }

    void identity()
    {
        ShellScriptAction action(Platform::createProcessLauncher());
        QCOMPARE(action.id(), QStringLiteral("runShellScript"));
        QCOMPARE(action.name(), QStringLiteral("Run Shell Script"));
        QCOMPARE(action.scriptPath(), QString());
        QCOMPARE(action.timeout(), 30s);
    }

    void recordsOutputAndStatus_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<Entries>("entries");
        QTest::newRow("hello") << QByteArray("echo hello\n") << 0 << Entries{{"hello", false}};
        QTest::newRow("silent exit 3")
            << QByteArray("exit 3\n") << 3 << Entries{{"Exited with code 3", true}};
        QTest::newRow("both streams, error newest")
            << QByteArray("echo out\necho err >&2\nexit 1\n") << 1
            << Entries{{"err", true}, {"out", false}};
        QTest::newRow("stderr only")
            << QByteArray("echo ' oops ' >&2\n") << 0 << Entries{{"oops", true}};
        QTest::newRow("blanks only, exit 0")
            << QByteArray("printf '  \\n\\t\\n'\nprintf ' \\n' >&2\n") << 0 << Entries{};
        QTest::newRow("blanks only, exit 2")
            << QByteArray("printf '  \\n\\t\\n'\nprintf ' \\n' >&2\nexit 2\n") << 2
            << Entries{{"Exited with code 2", true}};
        QTest::newRow("inner lines kept")
            << QByteArray("printf '\\n  a\\n\\n b  \\n\\n'\n") << 0 << Entries{{"a\n\n b", false}};
        QTest::newRow("not UTF-8 counts as empty") << QByteArray("printf 'ok\\xff'\nexit 4\n") << 4
                                                   << Entries{{"Exited with code 4", true}};
        QTest::newRow("UTF-8 kept")
            << QByteArray("echo 'grüße ✓'\n") << 0 << Entries{{QStringLiteral("grüße ✓"), false}};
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
            QCOMPARE(result.error()->text, QStringLiteral("nonZeroExit(%1)").arg(status));
            QCOMPARE(result.error()->description,
                     QStringLiteral("Script exited with code %1").arg(status));
        }
        QCOMPARE(entriesFor(action.scriptPath()), entries);
    }

    void emptyPathOnlyWritesADiagnostic()
    {
        LogCapture log;
        ShellScriptAction action(Platform::createProcessLauncher());
        QVERIFY(run(action).succeeded());
        QCOMPARE(log.messages(QStringLiteral("ShellScriptAction")),
                 QStringList{QStringLiteral("ShellScriptAction: no script path configured")});
        QVERIFY(LogStore::shared().entries().isEmpty());
    }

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
        QVERIFY(!result.error()->text.startsWith(QStringLiteral("nonZeroExit")));
        QVERIFY(!result.error()->description.isEmpty());
        QVERIFY(LogStore::shared().entries().isEmpty());
    }

    void runsInTheScriptsFolderWithTheInheritedEnvironment()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        writeScript(dir.filePath(QStringLiteral("sub/data.txt")), "from the folder\n");
        qputenv("JOLTMATE_TEST_MARK", "inherited");
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("sub/s.sh")),
                                         "cat data.txt\necho $JOLTMATE_TEST_MARK $#\n"));
        QVERIFY(run(action).succeeded());
        QCOMPARE(entriesFor(action.scriptPath()),
                 (Entries{{"from the folder\ninherited 0", false}}));
    }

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
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 5000,
                 qPrintable(QString::number(clock.elapsed())));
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
    void aPathThatLooksLikeAnOptionIsStillTheScript()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        writeScript(dir.filePath(name), "echo ran $#\n");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(name); // relative, as a settings file may hold it
        const ActionResult result = run(action);
        QDir::setCurrent(previous);
        QVERIFY(result.succeeded());
        QCOMPARE(entriesFor(name), (Entries{{"ran 0", false}}));
    }

    void theTimeoutEndsWhatTheScriptStarted()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher(), 500ms);
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("spawns.sh")),
                                         "sleep 30 &\necho $! > child.pid\nsleep 30\n"));
        QCOMPARE(run(action).error()->text, QStringLiteral("nonZeroExit(15)"));
        QFile pidFile(dir.filePath(QStringLiteral("child.pid")));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t child = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(child > 0);
        QTRY_VERIFY(::kill(child, 0) != 0);
    }

    void aScriptIgnoringTheTimeoutIsKilled()
    {
        QTemporaryDir dir;
        LogCapture log;
        ShellScriptAction action(Platform::createProcessLauncher(), 300ms);
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("stubborn.sh")),
                                         "trap '' TERM\nwhile :; do sleep 0.05; done\n"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(action).error()->text, QStringLiteral("nonZeroExit(9)"));
        QVERIFY2(clock.elapsed() < ShellScriptAction::killGrace.count() + 3000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(
            log.messages(QStringLiteral("ShellScriptAction")),
            (QStringList{
                QStringLiteral("ShellScriptAction: script exceeded 0.3s timeout — terminating"),
                QStringLiteral(
                    "ShellScriptAction: script ignored the termination request — killing")}));
        QCOMPARE(entriesFor(action.scriptPath()), (Entries{{"Exited with code 9", true}}));
    }

    void runsBeyondTheBoundAreRefusedWithAnEntry()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(
            writeScript(dir.filePath(QStringLiteral("slow.sh")), "sleep 0.5\necho done\n"));
        const int extra = 2;
        std::vector<QCoro::Task<ActionResult>> runs;
        for (int i = 0; i < ShellScriptAction::maxConcurrentRuns + extra; ++i)
            runs.push_back(
                action.execute({TriggerType::usbConnect, QDateTime::currentDateTimeUtc(), {}}));
        int refused = 0;
        for (auto &running : runs) {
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
        QCOMPARE(entries.count(refusal), extra);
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
        QTest::qWait(300);
        QVERIFY(log.messages(QStringLiteral("ShellScriptAction")).isEmpty());
    }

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
            QVERIFY(entry.output.size() < ShellScriptAction::outputLimit + 100);
            QVERIFY2(entry.output.endsWith(
                         QStringLiteral("[output truncated: first %1 of 10000000 bytes shown]")
                             .arg(ShellScriptAction::outputLimit)),
                     qPrintable(entry.output.right(80)));
            QVERIFY(entry.output.startsWith(entry.isError ? QStringLiteral("err\nerr")
                                                          : QStringLiteral("out\nout")));
        }
        LogStore::shared().flush();
        QVERIFY(QFileInfo(LogStore::shared().fileURL()).size() <
                4 * ShellScriptAction::outputLimit);
    }

    void aCutNeverSplitsACharacter()
    {
        // Two-byte characters straddle the limit: the cut falls before the split one.
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("wide.sh")),
                                         "printf 'x'\nfor i in {1..20000}; do printf 'é'; done\n"));
        QVERIFY(run(action).succeeded());
        const Entries entries = entriesFor(action.scriptPath());
        QCOMPARE(entries.size(), 1);
        const QString expected =
            QStringLiteral("x") + QString((ShellScriptAction::outputLimit - 1) / 2, QChar(0xE9)) +
            QStringLiteral("\n[output truncated: first %1 of 40001 bytes shown]")
                .arg(ShellScriptAction::outputLimit - 1);
        QCOMPARE(entries[0].output, expected);
    }

    void blanksBeyondTheLimitStillCountAsEmpty()
    {
        QTemporaryDir dir;
        ShellScriptAction action(Platform::createProcessLauncher());
        action.setScriptPath(writeScript(dir.filePath(QStringLiteral("blank.sh")),
                                         "head -c 100000 /dev/zero | tr '\\0' ' '\n"));
        QVERIFY(run(action).succeeded());
        QCOMPARE(entriesFor(action.scriptPath()), Entries{});
    }
};

QTEST_GUILESS_MAIN(ShellScriptActionTest)
#include "tst_ShellScriptAction.moc"
