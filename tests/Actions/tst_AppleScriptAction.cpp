/*
 * Runs JavaScript sources through AppleScriptAction on the platform's script engine and checks the
 * ActionResult, the entries in the shared LogStore and, in some tests, the diagnostics caught by
 * LogCapture. Most tests take the same path: build the action, set its source, call run(), then
 * compare entries() with an expected list, newest entry first. The store is shared by the whole
 * process, so it is emptied before each test. The later tests turn to host functions, time and
 * memory limits, the programs a script starts, output truncation and overlapping runs.
 */
#include "Actions/AppleScriptAction.h"
#include "Actions/ShellScriptAction.h"
#include "Logging/LogStore.h"
#include "Platform/Platform.h"
#include "Platform/ScriptEngine.h"
#include "support/LogCapture.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The parts of a log entry that the tests compare. The label holds the entry's filePath, which is
// the script's path or "(inline)". QCOMPARE and QList::count() rely on the defaulted comparison of
// all three members.
struct Entry {
    QString label;
    QString output;
    bool isError;
    friend bool operator==(const Entry &, const Entry &) = default;
};
using Entries = QList<Entry>;

// QCOMPARE finds this by argument-dependent lookup and prints an entry with it when a comparison
// fails, for example "error (inline): bad". The caller frees the text with delete[], so it has to
// be a qstrdup() copy.
char *toString(const Entry &e)
{
    return qstrdup(qPrintable(
        QStringLiteral("%1 %2: %3")
            .arg(e.isError ? QStringLiteral("error") : QStringLiteral("ok"), e.label, e.output)));
}

// Keeps the order of the store, which is newest first: after three runs, the entry of the first
// run is at index 2.
Entries entries()
{
    Entries result;
    for (const LogEntry &e : LogStore::shared().entries()) {
        // A foreign source only warns. The entry is still returned, so it also shows up in the
        // caller's comparison.
        if (e.source != QLatin1String("Run Script"))
            qWarning() << "unexpected source" << e.source;
        result.append({e.filePath, e.output, e.isError});
    }
    return result;
}

// Runs the action once to its end. waitFor() keeps an event loop going until the task finishes, so
// timers of this thread still fire; aLongScriptLeavesTheMainThreadFree() depends on that.
ActionResult run(AppleScriptAction &action)
{
    const ActionResult result =
        QCoro::waitFor(action.execute({TriggerType::slap, QDateTime::currentDateTimeUtc(), {}}));
    QTest::qWait(20); // the log entries land on a later turn
    return result;
}

// Creates or replaces the file and returns its path, so that a caller can write and name it in one
// expression. The QFile closes at the end of the scope, so a script started afterwards sees the
// full content. A path that cannot be opened aborts the test program.
QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

// Stands where a file's path would be in the entries of inline scripts.
const QString inlineLabel = QStringLiteral("(inline)");

// The live processes whose command line is exactly these words (a zombie has none).
// Marks what this test process starts, so a copy of the test running beside it (another
// checkout on the same machine) is not counted.
const QByteArray ownerMark = "JOLTMATE_TEST_OWNER=" + QByteArray::number(::getpid());

// Puts the mark into this process's environment, from where the programs it starts inherit it.
void markOwner()
{
    ::setenv("JOLTMATE_TEST_OWNER", QByteArray::number(::getpid()).constData(), 1);
}
// Runs markOwner() during static initialisation, before main(), so that the mark is set before a
// test can start a process.
Q_CONSTRUCTOR_FUNCTION(markOwner)

// Processes with this command line that this test started.
QList<pid_t> processesRunning(const QByteArrayList &words)
{
    QList<pid_t> found;
    // In /proc, each argument of a command line ends with a zero byte, so the words are joined in
    // the same way with one more at the end. Comparing the whole content keeps out a shell whose
    // script merely mentions "sleep 2001".
    const QByteArray wanted = words.join('\0') + '\0';
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = pid_t(name.toInt(&isNumber));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(name));
        // Skips the directories in /proc that are not processes, and processes that have ended
        // since the listing. The empty command line of a zombie differs from the wanted one, which
        // holds at least one zero byte.
        if (!isNumber || !cmdline.open(QIODevice::ReadOnly) || cmdline.readAll() != wanted)
            continue;
        // This holds the environment the process was started with, as NAME=value strings parted by
        // zero bytes, so the mark has to match a whole string. A process whose environment cannot
        // be read is left out.
        QFile environment(QStringLiteral("/proc/%1/environ").arg(name));
        if (environment.open(QIODevice::ReadOnly) &&
            environment.readAll().split('\0').contains(ownerMark))
            found.append(pid);
    }
    return found;
}

// Returns 0 when the process is gone or its data cannot be read, which the caller has to check
// before it uses the value as a pid.
pid_t parentOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The second field is the program's name in parentheses and may itself contain spaces or a
    // ")", so counting starts after the last ")". From "42 (sleep) S 7 1" this leaves "S 7 1",
    // whose value at index 1 is the parent, 7.
    return pid_t(line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt());
}

} // namespace

// Qt Test calls each private slot as a test. A slot ending in _data() fills the table for the slot
// of the same name, which then runs once per row, so column names and types must agree with the
// QFETCH lines.
class AppleScriptActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Called before each data row too, not just before each test function, so entries do not leak
    // from one row into the next.
    void init() { LogStore::shared().clear(); }

    void identity()
    {
        AppleScriptAction action(Platform::createScriptEngine());
        QCOMPARE(action.id(), QStringLiteral("runAppleScript"));
        QCOMPARE(action.name(), QStringLiteral("Run Script"));
        // A new action starts with an inline source without text, which is the case that
        // missingConfigurationOnlyWritesADiagnostic() runs.
        QVERIFY(action.source() == AppleScriptSource::inlineText(QString()));
    }

    void codedForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        // No key and two keys give the same message, because the object has to name exactly one
        // case.
        const QString keys = QStringLiteral("Invalid number of keys found, expected one.");
        QTest::newRow("file") << QByteArray(R"({"file":{"_0":"/s.js"}})") << true << "/s.js"
                              << QString();
        QTest::newRow("inline") << QByteArray(R"({"inline":{"_0":"'done'"}})") << false << "'done'"
                                << QString();
        QTest::newRow("no key") << QByteArray("{}") << false << QString() << keys;
        QTest::newRow("both keys") << QByteArray(R"({"file":{"_0":"a"},"inline":{"_0":"b"}})")
                                   << false << QString() << keys;
        QTest::newRow("unknown case")
            << QByteArray(R"({"url":{"_0":"a"}})") << false << QString() << "Unknown case \"url\".";
        QTest::newRow("payload not text") << QByteArray(R"({"file":{"_0":1}})") << false
                                          << QString() << "Expected a string under \"_0\".";
    }
    void codedForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, isFile);
        QFETCH(QString, value);
        QFETCH(QString, error);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QString message;
        const auto source = AppleScriptSource::fromJson(object, &message);
        QCOMPARE(message, error);
        // A null error column, not merely an empty one, marks a row that must parse. The rows with
        // an error stop here, so their isFile and value columns are not looked at.
        QCOMPARE(source.has_value(), error.isNull());
        if (!source)
            return;
        QCOMPARE(source->isFile(), isFile);
        QCOMPARE(source->value(), value);
        // Round trip: a form that was read must be written back as the same object.
        QCOMPARE(source->toJson(), object);
    }

    void inlineOutcomes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result"); // stored text; null: no entry
        QTest::newRow("text") << "var word = 'do' + 'ne'; word"
                              << "done";
        // The C++ literal hands a backslash and an n to the script, whose own parser turns them
        // into the line feed expected in the result.
        QTest::newRow("white space kept") << "'  spaced out \\n'"
                                          << "  spaced out \n";
        QTest::newRow("number") << "6 * 7"
                                << "42";
        QTest::newRow("fraction") << "1 / 4"
                                  << "0.25";
        QTest::newRow("boolean") << "1 < 2"
                                 << "true";
        // From this row on, the scripts succeed without leaving an entry: the value is undefined,
        // empty text, an object, a list or null.
        QTest::newRow("only sets a variable") << "var x = 1;" << QString();
        QTest::newRow("empty text") << "''" << QString();
        // Without the parentheses the braces would be read as a block with a label, and the value
        // would be the number 1.
        QTest::newRow("object has no text") << "({a: 1})" << QString();
        QTest::newRow("list has no text") << "[1, 2]" << QString();
        QTest::newRow("null") << "null" << QString();
    }
    void inlineOutcomes()
    {
        QFETCH(QString, script);
        QFETCH(QString, result);
        LogCapture log;
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(AppleScriptSource::inlineText(script));
        QVERIFY(run(action).succeeded());
        const Entries expected =
            result.isNull() ? Entries{} : Entries{{inlineLabel, result, false}};
        QCOMPARE(entries(), expected);
        // A successful run writes no diagnostic, even when it leaves no entry.
        QVERIFY(log.messages(QStringLiteral("AppleScriptAction")).isEmpty());
    }

    void failuresCarryTheEnginesMessage_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("messageStart");
        // Only the start is compared, because the wording after the error's type belongs to the
        // engine.
        QTest::newRow("syntax error") << "var = ;"
                                      << "SyntaxError: ";
        QTest::newRow("runtime error") << "null.foo"
                                       << "TypeError: ";
        QTest::newRow("unknown name") << "display_dialog('hi')"
                                      << "ReferenceError: ";
        QTest::newRow("thrown text") << "throw 'refused by the user'"
                                     << "refused by the user";
        // A thrown object without text has nothing to quote, so a fixed message takes its place.
        QTest::newRow("thrown object") << "throw {code: 5}"
                                       << "Unknown AppleScript error";
    }
    // The message is taken from the log entry and then expected again, behind a different prefix,
    // in the error's description and in the diagnostic.
    void failuresCarryTheEnginesMessage()
    {
        QFETCH(QString, script);
        QFETCH(QString, messageStart);
        LogCapture log;
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(AppleScriptSource::inlineText(script));
        const ActionResult result = run(action);

        QVERIFY(!result.succeeded());
        const Entries logged = entries();
        // A failing QCOMPARE leaves the function, so the indexing below is reached only with an
        // entry present.
        QCOMPARE(logged.size(), 1);
        const QString message = logged[0].output;
        QVERIFY2(message.startsWith(messageStart), qPrintable(message));
        QCOMPARE(logged[0], (Entry{inlineLabel, message, true}));
        QCOMPARE(result.error()->description, QStringLiteral("AppleScript error: ") + message);
        QVERIFY2(result.error()->text.startsWith(QStringLiteral("executionFailed(\"")),
                 qPrintable(result.error()->text));
        QCOMPARE(log.messages(QStringLiteral("AppleScriptAction")),
                 QStringList{QStringLiteral("AppleScriptAction: execution failed — ") + message});
    }

    void missingConfigurationOnlyWritesADiagnostic_data()
    {
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty text")
            << false << "AppleScriptAction: no inline script text configured";
        QTest::newRow("empty path") << true << "AppleScriptAction: no file path configured";
    }
    void missingConfigurationOnlyWritesADiagnostic()
    {
        QFETCH(bool, isFile);
        QFETCH(QString, message);
        LogCapture log;
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(isFile ? AppleScriptSource::file(QString())
                                : AppleScriptSource::inlineText(QString()));
        // An action without a script counts as a success: nothing ran, so there is no entry, and
        // the diagnostic alone tells of it.
        QVERIFY(run(action).succeeded());
        QCOMPARE(log.messages(QStringLiteral("AppleScriptAction")), QStringList{message});
        QCOMPARE(entries(), Entries{});
    }

    // A script file that cannot be read is a failed run with an entry saying why, as for
    // the shell script action.
    void unreadableFileIsAFailedRunWithAnEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "gone.js"
                                 << "no such file";
        QTest::newRow("folder") << "folder.js"
                                << "it is a folder";
        // Opening a FIFO for reading waits for a writer, so a file type check that came after a
        // plain open would hang in this row.
        QTest::newRow("FIFO, which would block") << "fifo.js"
                                                 << "it is not a regular file";
        QTest::newRow("device") << "zero.js"
                                << "it is not a regular file";
    }
    void unreadableFileIsAFailedRunWithAnEntry()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // All the odd entries are made for every row, and the name column picks the one under
        // test. "gone.js" is deliberately not made.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.js")));
        QCOMPARE(::mkfifo(qPrintable(dir.filePath(QStringLiteral("fifo.js"))), 0600), 0);
        // The script path is a symbolic link here. The expected reason shows that the link's
        // target is judged, not the link.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.js"))));
        LogCapture log;
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(AppleScriptSource::file(dir.filePath(name)));
        const ActionResult result = run(action);
        QVERIFY(!result.succeeded());
        const QString text = "Cannot read the script: " + reason;
        QCOMPARE(result.error()->description, "AppleScript error: " + text);
        // The diagnostic is a fixed text without the reason, which appears in the error's
        // description and in the entry.
        QCOMPARE(
            log.messages(QStringLiteral("AppleScriptAction")),
            QStringList{QStringLiteral("AppleScriptAction: failed to initialize NSAppleScript")});
        QCOMPARE(entries(), (Entries{{dir.filePath(name), text, true}}));
    }

    // One action with one path runs three times while the content changes, so text kept from an
    // earlier run would show up in the entries.
    void aFileIsReadAnewOnEveryRun()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("s.js")), "'first'\n");
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(AppleScriptSource::file(path));
        QVERIFY(run(action).succeeded());
        writeFile(path, "// edited\n'second'\n");
        QVERIFY(run(action).succeeded());
        writeFile(path, "'unterminated\n");
        QVERIFY(!run(action).succeeded()); // a readable file that does not compile fails late
        const Entries logged = entries();
        QCOMPARE(logged.size(), 3);
        // Index 2 is the first run, index 1 the edited file and index 0 the failed third run.
        QCOMPARE(logged[2], (Entry{path, QStringLiteral("first"), false}));
        QCOMPARE(logged[1], (Entry{path, QStringLiteral("second"), false}));
        QVERIFY(logged[0].isError);
        QCOMPARE(logged[0].label, path);
    }

    // The script spins for 400 ms while a timer on this thread fires every 20 ms, which allows
    // about 20 ticks. Five are enough to show that the event loop kept turning, and leave room for
    // a loaded machine.
    void aLongScriptLeavesTheMainThreadFree()
    {
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(AppleScriptSource::inlineText(
            QStringLiteral("var t = Date.now(); while (Date.now() - t < 400) {} 'slow'")));
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(20);
        QVERIFY(run(action).succeeded());
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QCOMPARE(entries(), (Entries{{inlineLabel, QStringLiteral("slow"), false}}));
    }

    void hostFunctions_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result");
        // Printed lines come first and the script's value last, joined by line feeds into a single
        // entry. An object among the arguments is written as JSON.
        QTest::newRow("console.log and print, then the value")
            << "console.log('a', 1, {b: [2]}); print('c'); 'done'"
            << "a 1 {\"b\":[2]}\nc\ndone";
        QTest::newRow("printed only") << "console.log('only')"
                                      << "only";
        // Here "x" becomes $0 of sh and "$(y)" its first parameter, which stays plain text. A
        // non-zero exit code is an ordinary reply and throws nothing, so the script goes on to
        // join its four parts.
        QTest::newRow("run: code and both streams, no shell")
            << "var r = run('sh', ['-c', 'echo out; echo err >&2; exit 3', 'x', '$(y)']);"
               "[r.code, r.crashed, r.output, r.error].join('|')"
            << "3|false|out\n|err\n";
        // printf repeats its format for each remaining argument, so the bars mark where each one
        // ends: three arguments give three parts, with the space, $HOME and the semicolon
        // untouched.
        QTest::newRow("run: arguments stay whole")
            << "run('printf', ['%s|', 'a b', '$HOME', ';']).output"
            << "a b|$HOME|;|";
        // With an open standard input cat would wait for data. The empty brackets show that it met
        // the end of its input at once.
        QTest::newRow("run: a program reads no input") << "'[' + run('cat').output + ']'"
                                                       << "[]";
        // The script's memory limit must not be inherited by the programs it starts; sh would
        // print an inherited limit here as a number.
        QTest::newRow("run: a program's own memory is not capped")
            << "run('sh', ['-c', 'ulimit -d']).output"
            << "unlimited\n";
        QTest::newRow("writeFile then readFile")
            << "writeFile('note.txt', 'grüße\\n'); readFile('note.txt')"
            << "grüße\n";
        QTest::newRow("session bus") << "typeof dbus.session.call('org.freedesktop.DBus', "
                                        "'/org/freedesktop/DBus', 'org.freedesktop.DBus', 'GetId')"
                                     << "string";
        // RequestName expects a string and an unsigned 32-bit integer, while the script has only a
        // plain number to give, so the 4 has to be converted. The reply 1 says that the caller now
        // owns the name.
        QTest::newRow("bus arguments follow the signature")
            << "dbus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', "
               "'org.freedesktop.DBus', 'RequestName', 'com.joltmate.Probe', 4)"
            << "1";
        // ListNames replies with an array of strings and GetConnectionCredentials with a map of
        // variants, so ProcessID also has to be unwrapped to become a number.
        QTest::newRow("bus replies become lists and maps")
            << "var d = ['org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus'];"
               "var names = dbus.session.call(...d, 'ListNames');"
               "var creds = dbus.session.call(...d, 'GetConnectionCredentials', names[0]);"
               "Array.isArray(names) + ' ' + (typeof creds.ProcessID)"
            << "true number";
        QTest::newRow("system bus") << "dbus.system.call('org.freedesktop.DBus', "
                                       "'/org/freedesktop/DBus', 'org.freedesktop.DBus', "
                                       "'NameHasOwner', 'org.freedesktop.DBus')"
                                    << "true";
    }
    // The system bus address is set before the action is built and stays set for the rest of this
    // test program.
    void hostFunctions()
    {
        QFETCH(QString, script);
        QFETCH(QString, result);
        // The rig's session bus stands in for the system bus too.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("host.js")), script.toUtf8());
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(AppleScriptSource::file(path)); // relative paths: the file's folder
        const ActionResult outcome = run(action);
        // The message may be evaluated even when the check passes, so it reads the error only if
        // the run failed.
        QVERIFY2(outcome.succeeded(),
                 qPrintable(outcome.succeeded() ? QString() : outcome.error()->description));
        QCOMPARE(entries(), (Entries{{path, result, false}}));
    }

    void hostFailuresAreScriptErrors_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        // A program that cannot be started throws, whereas one that starts and exits with a
        // non-zero code hands that code back to the script.
        QTest::newRow("program missing")
            << "run('/nonexistent/prog')"
            << "Error: run: cannot start /nonexistent/prog: execvp: No such file or directory";
        QTest::newRow("not a regular file") << "readFile('/dev/zero')"
                                            << "Error: readFile: /dev/zero is not a readable file";
        QTest::newRow("missing file") << "readFile('/nonexistent/x')"
                                      << "Error: readFile: /nonexistent/x is not a readable file";
        QTest::newRow("unwritable")
            << "writeFile('/nonexistent/x', 'a')"
            << "Error: writeFile: /nonexistent/x: No such file or directory";
        QTest::newRow("unknown service")
            << "dbus.session.call('com.joltmate.Nobody', '/', 'com.joltmate.Nobody', 'Hello')"
            << "Error: org.freedesktop.DBus.Error.ServiceUnknown: The name com.joltmate.Nobody "
               "was not provided by any .service files";
    }
    void hostFailuresAreScriptErrors()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(AppleScriptSource::inlineText(script));
        const ActionResult result = run(action);
        QVERIFY(!result.succeeded());
        // A host function fails by throwing a JavaScript Error. The script does not catch it, so
        // its text, with "Error: " in front, ends the run.
        QCOMPARE(result.error()->description, QStringLiteral("AppleScript error: ") + message);
        QCOMPARE(entries(), (Entries{{inlineLabel, message, true}}));
    }

    void printedTextSurvivesAFailure()
    {
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(
            AppleScriptSource::inlineText(QStringLiteral("print('step 1'); throw 'bad'")));
        QVERIFY(!run(action).succeeded());
        // The failure and the printed text become two entries. With the newest first, "step 1" was
        // logged before the error.
        QCOMPARE(entries(), (Entries{{inlineLabel, QStringLiteral("bad"), true},
                                     {inlineLabel, QStringLiteral("step 1"), false}}));
    }

    void boundsEndTheRun_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        // The memory rows get time enough to reach the cap on a loaded machine.
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("endless loop") << "while (true) {}"
                                      << "Script exceeded 0.5s timeout — interrupted" << 500;
        // The time limit goes on counting while the script waits in run(). Waiting for the 30 s
        // sleep to finish would break the elapsed check, which allows 10.5 s here.
        QTest::newRow("waiting on a program")
            << "run('sleep', ['30'])"
            << "Script exceeded 0.5s timeout — interrupted" << 500;
        QTest::newRow("allocation loop") << "var a = []; while (true) a.push({x: [1, 2, 3]});"
                                         << "Script exceeded its memory limit of 64 MiB" << 8000;
        // Doubling from one character, the text reaches 64 Mi characters after 26 rounds, so the
        // limit is met in a few large steps, where the row above gets there through many small
        // objects.
        QTest::newRow("one huge string") << "var s = 'x'; while (true) s = s + s;"
                                         << "Script exceeded its memory limit of 64 MiB" << 8000;
    }
    void boundsEndTheRun()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(int, timeoutMs);
        // Starts from the defaults, so that only the time and memory limits differ from a normal
        // run.
        ScriptLimits limits = AppleScriptAction::defaultLimits();
        limits.timeout = std::chrono::milliseconds(timeoutMs);
        // Has to stay in step with "64 MiB" in the expected messages.
        limits.memoryBytes = 64 * 1024 * 1024;
        AppleScriptAction action(Platform::createScriptEngine(), limits);
        action.setSource(AppleScriptSource::inlineText(script));
        QElapsedTimer clock;
        clock.start();
        const ActionResult result = run(action);
        QVERIFY2(clock.elapsed() < timeoutMs + 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!result.succeeded());
        QCOMPARE(result.error()->description, QStringLiteral("AppleScript error: ") + message);
        QCOMPARE(entries(), (Entries{{inlineLabel, message, true}}));
    }

    // What a script starts through run() ends with the run: at run()'s timeout, at the
    // script's own timeout (left in the background, even in a session of its own), and
    // when the runner crashes.
    void programsAScriptStartedEndWithIt_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QByteArrayList>("sleeps");
        // The exec replaces sh with the last sleep, so run() waits on that sleep itself while the
        // other two are its background children. Each row uses durations of its own, by which
        // processesRunning() tells the programs apart.
        QTest::newRow("run()'s timeout")
            << "run('sh', ['-c', 'sleep 2001 & sleep 2002 & exec sleep 2003'])"
            << "timeout" << QByteArrayList{"2001", "2002", "2003"};
        // sh exits at once and orphans both sleeps, so they can no longer be found through the
        // program that run() started. The endless loop keeps the script going until its timeout.
        QTest::newRow("script's timeout, left in the background")
            << "run('sh', ['-c', 'sleep 2011 & sleep 2012 &']); while (true) {}"
            << "timeout" << QByteArrayList{"2011", "2012"};
        // setsid moves the sleep into a new session and process group, where a signal to the group
        // of sh does not reach it.
        QTest::newRow("script's timeout, in a session of its own")
            << "run('sh', ['-c', 'setsid sleep 2021 &']); while (true) {}"
            << "timeout" << QByteArrayList{"2021"};
        QTest::newRow("runner crashes")
            << "run('sh', ['-c', 'sleep 2031 & sleep 2032 & exec sleep 2033'])"
            << "crash" << QByteArrayList{"2031", "2032", "2033"};
    }
    void programsAScriptStartedEndWithIt()
    {
        QFETCH(QString, script);
        QFETCH(QString, ending);
        QFETCH(QByteArrayList, sleeps);
        // Looks through /proc anew on each call, so that the checks below can poll it.
        const auto running = [&] {
            QList<pid_t> pids;
            for (const QByteArray &seconds : sleeps)
                pids += processesRunning({"sleep", seconds});
            return pids;
        };
        // In the crash row the timeout lies well beyond the 10 s allowed for the programs to
        // start, so that the signal ends the run and not the limit.
        ScriptLimits limits = AppleScriptAction::defaultLimits();
        // Long enough for the programs to start first under the sanitizers on a busy machine
        // (over 5 s was seen).
        limits.timeout = ending == "crash" ? 60s : 10s;
        AppleScriptAction action(Platform::createScriptEngine(), limits);
        action.setSource(AppleScriptSource::inlineText(script));
        // Not awaited yet: the run goes on while the check below keeps the event loop turning, so
        // the programs can be observed in the middle of it.
        auto runTask = action.execute({});
        // The programs must all be seen alive first, or an empty list after the run would prove
        // nothing.
        QTRY_COMPARE_WITH_TIMEOUT(running().size(), sleeps.size(), 10000);
        if (ending == "crash") {
            // The runner is the parent of the program run() started (sh exec'd sleep).
            const pid_t runner = parentOf(processesRunning({"sleep", sleeps.last()}).value(0));
            // A 0 means that no parent was found, and kill() with 0 would signal this test's own
            // process group; 1 means that the program was already handed over to init.
            QVERIFY(runner > 1);
            QVERIFY(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(runner))
                        .endsWith("joltmate-script"));
            ::kill(runner, SIGSEGV);
        }
        const ActionResult result = QCoro::waitFor(std::move(runTask));
        QVERIFY(!result.succeeded());
        // The programs may disappear a moment after the result arrives, so this polls for up to a
        // second.
        QTRY_COMPARE_WITH_TIMEOUT(running(), QList<pid_t>(), 1000);
        QTest::qWait(20); // the log entry lands on a later turn
        QCOMPARE(entries().size(), 1);
        QVERIFY(entries().first().isError);
    }

    void theResultIsBoundedLikeAShellScriptsOutput_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qint64>("total");
        QTest::newRow("long value") << "'x'.repeat(100000)" << qint64(100000);
        // 50000 letters joined by 49999 line feeds make 99999 bytes. The script's own value is
        // empty text and adds nothing.
        QTest::newRow("many prints")
            << "for (var i = 0; i < 50000; i++) print('x'); ''" << qint64(99999);
    }
    void theResultIsBoundedLikeAShellScriptsOutput()
    {
        QFETCH(QString, script);
        QFETCH(qint64, total);
        AppleScriptAction action(Platform::createScriptEngine());
        // Both kinds of script share one limit, so the expected note can be built from the shell
        // action's constant.
        QCOMPARE(action.limits().textBytes, ShellScriptAction::outputLimit);
        action.setSource(AppleScriptSource::inlineText(script));
        QVERIFY(run(action).succeeded());
        const Entries logged = entries();
        QCOMPARE(logged.size(), 1);
        const QString note = QStringLiteral("[output truncated: first %1 of %2 bytes shown]")
                                 .arg(ShellScriptAction::outputLimit)
                                 .arg(total);
        QVERIFY2(logged[0].output.endsWith(QLatin1Char('\n') + note),
                 qPrintable(logged[0].output.right(80)));
        // The kept text, one line feed and the note. All of it is ASCII, so characters and bytes
        // count alike.
        QCOMPARE(logged[0].output.size(), ShellScriptAction::outputLimit + 1 + note.size());
    }

    void runsBeyondTheBoundAreRefusedWithAnEntry()
    {
        AppleScriptAction action(Platform::createScriptEngine());
        // Spinning for 300 ms keeps the first runs busy while the loop below starts the rest.
        action.setSource(AppleScriptSource::inlineText(
            QStringLiteral("var t = Date.now(); while (Date.now() - t < 300) {} 'done'")));
        const int extra = 2;
        // Holds the tasks so that all the runs are started before the first one is awaited;
        // awaiting each in turn would let them run one after another.
        std::vector<QCoro::Task<ActionResult>> runs;
        for (int i = 0; i < AppleScriptAction::maxConcurrentRuns + extra; ++i)
            runs.push_back(action.execute({}));
        int refused = 0;
        // Adds one for each failed run. The script itself cannot fail, so the failures are the
        // refused runs.
        for (auto &running : runs)
            refused += !QCoro::waitFor(std::move(running)).succeeded();
        QCOMPARE(refused, extra);
        QTest::qWait(20);
        const Entries logged = entries();
        const Entry refusal{inlineLabel,
                            QStringLiteral("Not run: %1 runs of this script are still in progress")
                                .arg(AppleScriptAction::maxConcurrentRuns),
                            true};
        // Counting equal entries does not depend on the order in which the runs end.
        QCOMPARE(logged.count(refusal), extra);
        QCOMPARE(logged.count(Entry{inlineLabel, QStringLiteral("done"), false}),
                 AppleScriptAction::maxConcurrentRuns);
    }

    void runsOverlapEachOnItsOwnEngine()
    {
        auto engine = Platform::createScriptEngine();
        AppleScriptAction action(engine);
        action.setSource(AppleScriptSource::inlineText(
            QStringLiteral("var t = Date.now(); while (Date.now() - t < 200) {} 'one'")));
        auto first = action.execute({});
        // The first run has already started with its own text, so replacing the source here must
        // not change what it logs.
        action.setSource(AppleScriptSource::inlineText(QStringLiteral("'two'")));
        auto second = action.execute({});
        QVERIFY(QCoro::waitFor(std::move(second)).succeeded());
        QVERIFY(QCoro::waitFor(std::move(first)).succeeded());
        QTest::qWait(20);
        // The short second run finishes while the first still spins for its 200 ms, so "one" is
        // the newer entry and comes first.
        QCOMPARE(entries(), (Entries{{inlineLabel, QStringLiteral("one"), false},
                                     {inlineLabel, QStringLiteral("two"), false}}));
    }
};

// Creates a QCoreApplication, which is enough for the event loop that the awaited tasks and timers
// need.
QTEST_GUILESS_MAIN(AppleScriptActionTest)
#include "tst_AppleScriptAction.moc"
