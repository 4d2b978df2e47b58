/*
 * Puts small shell scripts in place of the external script runner and checks which failure kind
 * and message the engine reports for each. The data rows hold the script text and the expected
 * result; the test writes the script to a temporary folder, names it in JOLTMATE_SCRIPT_RUNNER and
 * executes one script through the engine. The variable is set before the engine is created and
 * stays until execute() has finished, so it holds whichever of these steps reads it.
 */
#include "Platform/Linux/Processes/JsScriptEngine.h"
#include "Platform/Platform.h"
#include "support/Files.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The engine's side of the runner: what it makes of a runner that misbehaves. The real
// runner is tested through the script action.
class JsScriptEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aMisbehavingRunnerIsAFailureWithItsCause_data()
    {
        QTest::addColumn<QByteArray>("runner"); // shell text; empty: no runner at all
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("messageStart");
        const int error = int(ScriptOutcome::Failure::error);
        QTest::newRow("missing") << QByteArray() << error << "cannot start the script runner: ";
        // Stuck where the engine's interrupt cannot reach, ignoring SIGTERM too.
        QTest::newRow("stuck") << QByteArray("trap '' TERM\nwhile :; do sleep 0.05; done\n")
                               << int(ScriptOutcome::Failure::timeout)
                               << "Script exceeded 0.3s timeout — interrupted";
        QTest::newRow("out of memory")
            << QByteArray("exit 70\n") << int(ScriptOutcome::Failure::memory)
            << "Script exceeded its memory limit of 64 MiB";
        // The shell kills itself with SIGSEGV, signal 11 on Linux, and that is the 11 in the
        // message; what it wrote to stderr before that becomes the cause after the colon.
        QTest::newRow("crashed") << QByteArray("echo 'engine trouble' >&2\nkill -SEGV $$\n")
                                 << error
                                 << "the script runner ended with status 11: engine trouble";
        QTest::newRow("garbage") << QByteArray("echo '{not json'\n") << error
                                 << "the script runner gave no answer";
    }
    void aMisbehavingRunnerIsAFailureWithItsCause()
    {
        QFETCH(QByteArray, runner);
        QFETCH(int, failure);
        QFETCH(QString, messageStart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("runner"));
        // For the empty row nothing is written, so the path names no file and the start itself
        // fails.
        if (!runner.isEmpty()) {
            writeFile(path, "#!/bin/sh\n" + runner);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        }
        const QByteArray previous = qgetenv("JOLTMATE_SCRIPT_RUNNER");
        qputenv("JOLTMATE_SCRIPT_RUNNER", QFile::encodeName(path));
        const auto engine = Platform::createScriptEngine();
        const auto script = engine->fromSource(QStringLiteral("'never run'"));
        QElapsedTimer clock;
        clock.start();
        const ScriptOutcome outcome =
            QCoro::waitFor(script->execute({300ms, 64 * 1024 * 1024, 16 * 1024}));
        // Restored before the checks: a failing QCOMPARE returns at once and would leave the
        // variable naming a runner in a deleted folder.
        qputenv("JOLTMATE_SCRIPT_RUNNER", previous);
        QCOMPARE(int(outcome.failure), failure);
        QVERIFY2(outcome.errorMessage.value_or(QString()).startsWith(messageStart),
                 qPrintable(outcome.errorMessage.value_or(QStringLiteral("(none)"))));
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(JsScriptEngineTest)
#include "tst_JsScriptEngine.moc"
