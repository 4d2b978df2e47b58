#include "Logging/LogStore.h"
#include "Platform/Paths.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

LogEntry entry(int n, bool isError = false, QString filePath = {})
{
    return LogEntry{QUuid::createUuid(),
                    QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + n * 1000, Qt::UTC),
                    QStringLiteral("Source %1").arg(n),
                    std::move(filePath),
                    QStringLiteral("output %1").arg(n),
                    isError};
}

QByteArray manyEntries(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(entry(count - i).toJson());
    return QJsonDocument(array).toJson();
}

} // namespace

class LogStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sharedStoreLivesInTheDataFolder()
    {
        LogStore &store = LogStore::shared();
        QCOMPARE(&store, &LogStore::shared());
        QCOMPARE(store.fileURL(), QDir(Paths::applicationSupportDirectory()).filePath("logs.json"));
    }

    void newestFirstAndTrimmedAt200()
    {
        QTemporaryDir dir;
        LogStore store(dir.path());
        QSignalSpy changed(&store, &LogStore::entriesChanged);
        for (int i = 1; i <= 201; ++i)
            store.append(entry(i));
        QCOMPARE(changed.size(), 201);
        QCOMPARE(store.entries().size(), 200);
        QCOMPARE(store.entries().first().source, "Source 201");
        QCOMPARE(store.entries().last().source, "Source 2");
        QCOMPARE(LogStore(dir.path()).entries(), store.entries());
    }

    void sameSecondKeepsInsertionOrder()
    {
        QTemporaryDir dir;
        LogStore store(dir.path());
        LogEntry a = entry(1), b = entry(1);
        store.append(a);
        store.append(b);
        QCOMPARE(store.entries().first().id, b.id);
    }

    void largerFileLoadsWholeAndTrimsAtNextAppend()
    {
        QTemporaryDir dir;
        writeFile(QDir(dir.path()).filePath("logs.json"), manyEntries(250));
        LogStore store(dir.path());
        QCOMPARE(store.entries().size(), 250);
        store.append(entry(999));
        QCOMPARE(store.entries().size(), 200);
        QCOMPARE(QJsonDocument::fromJson(readFile(store.fileURL())).array().size(), 200);
    }

    void fileFromAnotherWriterLoads()
    {
        QTemporaryDir dir;
        writeFile(QDir(dir.path()).filePath("logs.json"),
                  R"( [ { "output" : "a\/b\nline 2", "isError":true, "filePath":"\/tmp\/x.sh",
                      "source":"Shell Script", "timestamp": 787654321.123456,
                      "id":"6f1c9a1e-3b2d-4c5e-8f70-0a1b2c3d4e5f" } ] )");
        LogStore store(dir.path());
        QCOMPARE(store.entries().size(), 1);
        const LogEntry &e = store.entries().first();
        QCOMPARE(e.id, QUuid::fromString(QStringLiteral("6F1C9A1E-3B2D-4C5E-8F70-0A1B2C3D4E5F")));
        QCOMPARE(e.output, "a/b\nline 2");
        QCOMPARE(e.filePath, "/tmp/x.sh");
        QVERIFY(e.isError);
        // 787654321.123 s after 2001-01-01T00:00:00Z
        QCOMPARE(e.timestamp.toMSecsSinceEpoch(), 978307200000LL + 787654321123LL);
    }

    void writesUpperCaseIdsAndReferenceSeconds()
    {
        QTemporaryDir dir;
        LogStore store(dir.path());
        LogEntry e = entry(0);
        e.timestamp = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
        store.append(e);
        const QByteArray bytes = readFile(store.fileURL());
        QVERIFY(!bytes.contains('\n'));
        const QJsonObject o = QJsonDocument::fromJson(bytes).array().first().toObject();
        QCOMPARE(o.value("id").toString(), e.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(o.value("timestamp").toDouble(), 1.5);
        QCOMPARE(o.keys().size(), 6);
    }

    void malformedFileLoadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("element lacks isError")
            << QByteArray(R"([{"id":"6F1C9A1E-3B2D-4C5E-8F70-0A1B2C3D4E5F","timestamp":1,)"
                          R"("source":"s","filePath":"","output":"o"}])");
        QTest::newRow("timestamp as string")
            << QByteArray(R"([{"id":"6F1C9A1E-3B2D-4C5E-8F70-0A1B2C3D4E5F","timestamp":"1",)"
                          R"("source":"s","filePath":"","output":"o","isError":false}])");
        QTest::newRow("id not a uuid")
            << QByteArray(R"([{"id":"nope","timestamp":1,)"
                          R"("source":"s","filePath":"","output":"o","isError":false}])");
        QTest::newRow("object") << QByteArray("{}");
        QTest::newRow("truncated") << QByteArray("[{\"id\":");
    }

    void malformedFileLoadsEmpty()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("logs.json");
        writeFile(path, content);
        LogStore store(dir.path());
        QVERIFY(store.entries().isEmpty());
        QCOMPARE(readFile(path), content); // untouched at load
        const LogEntry e = entry(1);
        store.append(e);
        QCOMPARE(LogStore(dir.path()).entries(), QList<LogEntry>{e});
        QCOMPARE(readFile(path + ".unreadable"), content); // kept, not lost
    }

    void clearWritesEmptyArray()
    {
        QTemporaryDir dir;
        LogStore store(dir.path());
        store.append(entry(1));
        store.clear();
        QVERIFY(store.entries().isEmpty());
        QCOMPARE(readFile(store.fileURL()), "[]");
    }

    void exportText()
    {
        const QDateTime exported = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); // local time
        const LogEntry withPath{QUuid::createUuid(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 1)),
                                "Shell Script",      "/home/u/x.sh",
                                "line 1\nline 2",    true};
        const LogEntry plain{QUuid::createUuid(), QDateTime(QDate(2026, 3, 4), QTime(5, 5, 0)),
                             "Panic Mode",        "",
                             "Triggered by Slap", false};
        const QString expected = "Joltmate Logs\n"
                                 "Exported: 2026-03-04 05:06:07\n" +
                                 QString(60, '=') +
                                 "\n\n"
                                 "2026-03-04 05:06:01 [ERROR] Shell Script\n"
                                 "File: /home/u/x.sh\n"
                                 "line 1\nline 2\n" +
                                 QString(40, '-') + "\n" +
                                 "2026-03-04 05:05:00 [OK] Panic Mode\n"
                                 "Triggered by Slap\n" +
                                 QString(40, '-') + "\n";
        QCOMPARE(LogStore::exportText({withPath, plain}, exported), expected);
    }
};

QTEST_GUILESS_MAIN(LogStoreTest)
#include "tst_LogStore.moc"
