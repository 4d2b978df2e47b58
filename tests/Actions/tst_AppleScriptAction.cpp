#include "Actions/AppleScriptAction.h"
#include "Logging/LogStore.h"
#include "Platform/Platform.h"
#include "Platform/ScriptEngine.h"
#include "support/LogCapture.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct Entry {
    QString label;
    QString output;
    bool isError;
    friend bool operator==(const Entry &, const Entry &) = default;
};
using Entries = QList<Entry>;

char *toString(const Entry &e)
{
    return qstrdup(qPrintable(
        QStringLiteral("%1 %2: %3")
            .arg(e.isError ? QStringLiteral("error") : QStringLiteral("ok"), e.label, e.output)));
}

Entries entries()
{
    Entries result;
    for (const LogEntry &e : LogStore::shared().entries()) {
        if (e.source != QLatin1String("AppleScript"))
            qWarning() << "unexpected source" << e.source;
        result.append({e.filePath, e.output, e.isError});
    }
    return result;
}

ActionResult run(AppleScriptAction &action)
{
    const ActionResult result =
        QCoro::waitFor(action.execute({TriggerType::slap, QDateTime::currentDateTimeUtc(), {}}));
    QTest::qWait(20); // the log entries land on a later turn
    return result;
}

QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

const QString inlineLabel = QStringLiteral("(inline)");

} // namespace

class AppleScriptActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void identity()
    {
        AppleScriptAction action(Platform::createScriptEngine());
        QCOMPARE(action.id(), QStringLiteral("runAppleScript"));
        QCOMPARE(action.name(), QStringLiteral("Run AppleScript"));
        QVERIFY(action.source() == AppleScriptSource::inlineText(QString()));
    }

    void codedForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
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
        QCOMPARE(source.has_value(), error.isNull());
        if (!source)
            return;
        QCOMPARE(source->isFile(), isFile);
        QCOMPARE(source->value(), value);
        QCOMPARE(source->toJson(), object);
    }

    void inlineOutcomes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result"); // stored text; null: no entry
        QTest::newRow("text") << "var word = 'do' + 'ne'; word"
                              << "done";
        QTest::newRow("white space kept") << "'  spaced out \\n'"
                                          << "  spaced out \n";
        QTest::newRow("number") << "6 * 7"
                                << "42";
        QTest::newRow("fraction") << "1 / 4"
                                  << "0.25";
        QTest::newRow("boolean") << "1 < 2"
                                 << "true";
        QTest::newRow("only sets a variable") << "var x = 1;" << QString();
        QTest::newRow("empty text") << "''" << QString();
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
        QVERIFY(log.messages(QStringLiteral("AppleScriptAction")).isEmpty());
    }

    void failuresCarryTheEnginesMessage_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("syntax error") << "var = ;"
                                      << "SyntaxError: ";
        QTest::newRow("runtime error") << "null.foo"
                                       << "TypeError: ";
        QTest::newRow("unknown name") << "display_dialog('hi')"
                                      << "ReferenceError: ";
        QTest::newRow("thrown text") << "throw 'refused by the user'"
                                     << "refused by the user";
        QTest::newRow("thrown object") << "throw {code: 5}"
                                       << "Unknown AppleScript error";
    }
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
        QVERIFY(run(action).succeeded());
        QCOMPARE(log.messages(QStringLiteral("AppleScriptAction")), QStringList{message});
        QCOMPARE(entries(), Entries{});
    }

    void unreadableFileOnlyWritesADiagnostic_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "gone.js";
        QTest::newRow("folder") << "folder.js";
    }
    void unreadableFileOnlyWritesADiagnostic()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.js")));
        LogCapture log;
        AppleScriptAction action(Platform::createScriptEngine());
        action.setSource(AppleScriptSource::file(dir.filePath(name)));
        QVERIFY(run(action).succeeded());
        QCOMPARE(
            log.messages(QStringLiteral("AppleScriptAction")),
            QStringList{QStringLiteral("AppleScriptAction: failed to initialize NSAppleScript")});
        QCOMPARE(entries(), Entries{});
    }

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
        QCOMPARE(logged[2], (Entry{path, QStringLiteral("first"), false}));
        QCOMPARE(logged[1], (Entry{path, QStringLiteral("second"), false}));
        QVERIFY(logged[0].isError);
        QCOMPARE(logged[0].label, path);
    }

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

    void runsOverlapEachOnItsOwnEngine()
    {
        auto engine = Platform::createScriptEngine();
        AppleScriptAction action(engine);
        action.setSource(AppleScriptSource::inlineText(
            QStringLiteral("var t = Date.now(); while (Date.now() - t < 200) {} 'one'")));
        auto first = action.execute({});
        action.setSource(AppleScriptSource::inlineText(QStringLiteral("'two'")));
        auto second = action.execute({});
        QVERIFY(QCoro::waitFor(std::move(second)).succeeded());
        QVERIFY(QCoro::waitFor(std::move(first)).succeeded());
        QTest::qWait(20);
        QCOMPARE(entries(), (Entries{{inlineLabel, QStringLiteral("one"), false},
                                     {inlineLabel, QStringLiteral("two"), false}}));
    }
};

QTEST_GUILESS_MAIN(AppleScriptActionTest)
#include "tst_AppleScriptAction.moc"
