#include "Logging/LogStore.h"
#include "Platform/Paths.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <unistd.h>

namespace {

// The export must be in the user's zone, not in UTC (which is what the rig runs in): a
// fixed zone a quarter-hour off UTC, set before any time call. A POSIX rule needs no tzdata.
const bool zoneSet = [] {
    // POSIX counts offsets west of UTC as positive, so -5:45 means 5 hours 45 minutes ahead of
    // UTC.
    qputenv("TZ", "JMT-5:45");
    tzset();
    return true;
}();

// A larger n means a later entry, one second per step from a fixed start, so times are whole
// seconds and repeatable. The id is new on each call: two entries with the same n differ in
// nothing else.
LogEntry entry(int n, bool isError = false, QString filePath = {})
{
    return LogEntry{QUuid::createUuid(),
                    QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + n * 1000, Qt::UTC),
                    QStringLiteral("Source %1").arg(n),
                    std::move(filePath),
                    QStringLiteral("output %1").arg(n),
                    isError};
}

QByteArray manyEntries(int count, QJsonDocument::JsonFormat format = QJsonDocument::Indented)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(entry(count - i).toJson());
    return QJsonDocument(array).toJson(format);
}

} // namespace

class LogStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sharedStoreLivesInTheDataFolder()
    {
        // The shared store is one object for the process, so two calls must give the same address.
        LogStore &store = LogStore::shared();
        QCOMPARE(&store, &LogStore::shared());
        QCOMPARE(store.fileURL(), QDir(Paths::applicationSupportDirectory()).filePath("logs.json"));
    }

    void newestFirstAndTrimmedAt200()
    {
        QTemporaryDir dir;
        QList<LogEntry> entries;
        {
            LogStore store(dir.path());
            QSignalSpy changed(&store, &LogStore::entriesChanged);
            // One more than the limit: entry 1 drops off the end, which leaves 201 in front and 2
            // last. The signal is still expected once for each append, the trimming one included.
            for (int i = 1; i <= 201; ++i)
                store.append(entry(i));
            QCOMPARE(changed.size(), 201);
            QCOMPARE(store.entries().size(), 200);
            QCOMPARE(store.entries().first().source, "Source 201");
            QCOMPARE(store.entries().last().source, "Source 2");
            // A copy, because the store is destroyed at the end of this block and the comparison
            // comes after it.
            entries = store.entries();
        } // the store writes what is pending before it goes
        QCOMPARE(LogStore(dir.path()).entries(), entries);
    }

    void sameSecondKeepsInsertionOrder()
    {
        QTemporaryDir dir;
        LogStore store(dir.path());
        // Both entries have the same time, so only the order of the appends can put the second one
        // in front. Sorting by time alone could not tell them apart.
        LogEntry a = entry(1), b = entry(1);
        store.append(a);
        store.append(b);
        QCOMPARE(store.entries().first().id, b.id);
    }

    // A file with more entries than are kept (another tool's, or made by hand): the newest
    // 200 load, the rest is never decoded; the file itself is replaced only at the next change.
    void largerFileLoadsItsNewest200_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("250") << 250;
        QTest::newRow("200,000 (30 MB)") << 200'000;
    }
    void largerFileLoadsItsNewest200()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("logs.json");
        const QByteArray bytes = manyEntries(count, QJsonDocument::Compact);
        QVERIFY(bytes.size() < JsonFile::maxFileSize);
        writeFile(path, bytes);
        LogStore store(dir.path());
        QCOMPARE(store.entries().size(), 200);
        QCOMPARE(store.entries().first().output, QStringLiteral("output %1").arg(count));
        QCOMPARE(store.entries().last().output, QStringLiteral("output %1").arg(count - 199));
        QVERIFY(readFile(path) == bytes); // untouched at load
        store.append(entry(count + 1));
        QCOMPARE(store.entries().size(), 200);
        store.flush();
        const QJsonArray written = QJsonDocument::fromJson(readFile(store.fileURL())).array();
        QCOMPARE(written.size(), 200);
        QCOMPARE(written.at(1).toObject().value("output").toString(),
                 QStringLiteral("output %1").arg(count));
    }

    // One huge hand-made entry is cut to the program's own bound, with the note, and the
    // next write no longer carries it.
    void aHugeEntryIsBoundedLikeTheProgramsOwn()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("logs.json");
        LogEntry huge = entry(1);
        huge.output = QString(30 * 1000 * 1000, QLatin1Char('x'));
        huge.filePath = QString(100 * 1000, QLatin1Char('p'));
        writeFile(path, QJsonDocument(QJsonArray{huge.toJson()}).toJson(QJsonDocument::Compact));
        LogStore store(dir.path());
        QCOMPARE(store.entries().size(), 1);
        const QString note = QStringLiteral("[output truncated: first %1 of %2 bytes shown]")
                                 .arg(LogStore::maxOutputBytes)
                                 .arg(30 * 1000 * 1000);
        QCOMPARE(store.entries().first().output,
                 QString(LogStore::maxOutputBytes, QLatin1Char('x')) + '\n' + note);
        QVERIFY(store.entries().first().filePath.size() < 5000);
        QCOMPARE(store.entries().first().id, huge.id);
        store.append(entry(2));
        store.flush();
        QVERIFY2(readFile(path).size() < 30 * 1024,
                 qPrintable(QString::number(readFile(path).size())));
    }

    void fileFromAnotherWriterLoads()
    {
        QTemporaryDir dir;
        // The text differs from the store's own output in key order, blanks, escaped slashes and a
        // lower case id. The timestamp has digits below a millisecond, and those are dropped:
        // .123456 becomes 123 ms.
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

    void nilIdLoadsAndIsWrittenBack()
    {
        QTemporaryDir dir;
        // An all-zero id parses to a null QUuid, the same value that QUuid gives for text it
        // cannot parse. The store has to tell the two apart: this one loads, while the text "nope"
        // in the malformed rows does not.
        const QByteArray nil = "00000000-0000-0000-0000-000000000000";
        writeFile(QDir(dir.path()).filePath("logs.json"),
                  R"([{"id":")" + nil +
                      R"(","timestamp":-978307200,"source":"s","filePath":"","output":"o",)"
                      R"("isError":false}])");
        LogStore store(dir.path());
        QCOMPARE(store.entries().size(), 1);
        QVERIFY(store.entries().first().id.isNull());
        // Timestamps count seconds from the start of 2001, which is 978307200 seconds after the
        // Unix epoch. The negative of that number is therefore Unix time 0, a valid date before
        // the reference.
        QCOMPARE(store.entries().first().timestamp, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        store.append(entry(1));
        store.flush();
        const QJsonArray written = QJsonDocument::fromJson(readFile(store.fileURL())).array();
        // The appended entry took index 0, so the loaded one is now at 1. Its id must be written
        // as zeros again and not be replaced or left out.
        QCOMPARE(written.at(1).toObject().value("id").toString().toLatin1(), nil);
        QCOMPARE(written.at(1).toObject().value("timestamp").toDouble(), -978307200.0);
    }

    void writesUpperCaseIdsAndReferenceSeconds()
    {
        QTemporaryDir dir;
        LogStore store(dir.path());
        LogEntry e = entry(0);
        // One and a half seconds after the reference date, so the stored number is 1.5 and the
        // half second shows that fractions are kept.
        e.timestamp = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
        store.append(e);
        store.flush();
        const QByteArray bytes = readFile(store.fileURL());
        // The file is written compactly, without line breaks between values.
        QVERIFY(!bytes.contains('\n'));
        const QJsonObject o = QJsonDocument::fromJson(bytes).array().first().toObject();
        QCOMPARE(o.value("id").toString(), e.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(o.value("timestamp").toDouble(), 1.5);
        // Exactly the six known fields are written, with no extra key.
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
        QTest::newRow("timestamp beyond any date")
            << QByteArray(R"([{"id":"6F1C9A1E-3B2D-4C5E-8F70-0A1B2C3D4E5F","timestamp":1e20,)"
                          R"("source":"s","filePath":"","output":"o","isError":false}])");
        QTest::newRow("timestamp far before any date")
            << QByteArray(R"([{"id":"6F1C9A1E-3B2D-4C5E-8F70-0A1B2C3D4E5F","timestamp":-1e20,)"
                          R"("source":"s","filePath":"","output":"o","isError":false}])");
        QTest::newRow("object") << QByteArray("{}");
        QTest::newRow("truncated") << QByteArray("[{\"id\":");
        // Beyond the 200 that are decoded, the array must still be whole.
        QByteArray cut = manyEntries(250);
        cut.chop(cut.size() - cut.lastIndexOf('}'));
        QTest::newRow("truncated after 200 entries") << cut;
        QTest::newRow("something after the array") << manyEntries(3) + "]";
        QTest::newRow("empty element") << QByteArray("[,]");
    }

    void malformedFileLoadsEmpty()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("logs.json");
        writeFile(path, content);
        LogStore store(dir.path());
        QVERIFY(store.entries().isEmpty());
        // Loading must not write anything: the bad content stays in place until there is a new
        // entry to save.
        QCOMPARE(readFile(path), content); // untouched at load
        const LogEntry e = entry(1);
        store.append(e);
        store.flush();
        // The first write after a failed load starts a new log with just this entry, and nothing
        // from the bad file is mixed in.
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
        store.flush();
        // Clearing leaves a valid file with an empty array, not a missing or empty file, so the
        // next load finds valid JSON.
        QCOMPARE(readFile(store.fileURL()), "[]");
    }

    void exportText()
    {
        QVERIFY(zoneSet);
        // In the zone set above, 05:06:07 UTC plus 5:45 is 10:51:07, the time expected in the
        // heading.
        const QDateTime exported(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        const LogEntry withPath{
            QUuid::createUuid(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 1), Qt::UTC),
            "Shell Script",      "/home/u/x.sh",
            "line 1\nline 2",    true};
        // Late in the evening in UTC, past midnight for the user.
        const LogEntry plain{
            QUuid::createUuid(), QDateTime(QDate(2026, 3, 4), QTime(18, 20, 0), Qt::UTC),
            "Panic Mode",        "",
            "Triggered by Slap", false};
        const QString expected = "Joltmate Logs\n"
                                 "Exported: 2026-03-04 10:51:07\n" +
                                 QString(60, '=') +
                                 "\n\n"
                                 "2026-03-04 10:51:01 [ERROR] Shell Script\n"
                                 "File: /home/u/x.sh\n"
                                 "line 1\nline 2\n" +
                                 QString(40, '-') + "\n" +
                                 "2026-03-05 00:05:00 [OK] Panic Mode\n"
                                 "Triggered by Slap\n" +
                                 QString(40, '-') + "\n";
        // Entries are exported in the order given, each closed by its own line of 40 dashes, the
        // last one too.
        QCOMPARE(LogStore::exportText({withPath, plain}, exported), expected);
    }

    // A full disk: appends keep working in memory, the file keeps its last whole state, and
    // the first write with room again holds everything.
    void fullDiskKeepsTheLastWholeFile()
    {
        QTemporaryDir dir;
        LogStore store(dir.path());
        store.append(entry(1));
        // Written before the limit is set, so there is a whole earlier file to protect.
        store.flush();
        const QByteArray before = readFile(store.fileURL());
        LogCapture log;
        {
            FileSizeLimit full(before.size());
            for (int i = 2; i <= 5; ++i)
                store.append(entry(i));
            // The limit equals the size of the file with one entry, so any write that holds two or
            // more does not fit. Flush has to return even though the write fails.
            store.flush();
        }
        QCOMPARE(readFile(store.fileURL()), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"logs.json"});
        // However many writes were tried under the limit, one message is expected for the whole
        // failure and not one per attempt.
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().first().type, QtCriticalMsg);
        QCOMPARE(store.entries().size(), 5);
        store.append(entry(6));
        store.flush();
        // The next write takes the full list from memory, so entries 2 to 5, which did not reach
        // the disk earlier, are saved along with 6.
        QCOMPARE(LogStore(dir.path()).entries(), store.entries());
    }

    // A burst of appends is one write, made the delay after its first append and not before;
    // a store at rest then writes nothing more, and the next append starts a new burst.
    void aBurstIsWrittenOnceAfterTheDelay()
    {
        using namespace std::chrono_literals;
        QTemporaryDir dir;
        LogStore store(dir.path(), nullptr, 300ms);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        for (int i = 1; i <= 50; ++i)
            store.append(entry(i));
        QCOMPARE(store.completedWrites(), 0u);
        QVERIFY(!QFile::exists(store.fileURL()));
        QTRY_COMPARE_WITH_TIMEOUT(store.completedWrites(), 1u, 10000);
        QCOMPARE_GE(sinceFirst.elapsed(), 300);
        QCOMPARE(LogStore(dir.path()).entries(), store.entries());
        QTest::qWait(600);
        QCOMPARE(store.completedWrites(), 1u);
        store.append(entry(51));
        QTRY_COMPARE_WITH_TIMEOUT(store.completedWrites(), 2u, 10000);
        QCOMPARE(LogStore(dir.path()).entries().size(), 51);
    }

    // The image the file is written from, through the changes a log goes through: each time
    // the array of the entries, newest first, with nothing but spaces around it; a large log
    // in a window aligned for direct writes, its size in whole steps.
    void imageFollowsEveryChange()
    {
        const auto encoded = [](int n, qsizetype size) {
            return QJsonDocument(QJsonObject{{"n", n}, {"pad", QString(size, 'p')}})
                .toJson(QJsonDocument::Compact);
        };
        LogImage image;
        QList<QByteArray> entries;
        const auto check = [&](const char *step) {
            const QByteArrayView bytes = image.update(entries);
            const QByteArray expected = '[' + entries.join(',') + ']';
            const QByteArrayView trimmed = bytes.trimmed();
            QVERIFY2(trimmed == expected, step);
            const bool large = expected.size() >= LogImage::directMinimum;
            if (!large) {
                QVERIFY2(bytes == expected, step); // a small log exactly as before
                return;
            }
            const auto address = reinterpret_cast<quintptr>(bytes.data());
            QVERIFY2(address % FileSystem::DirectBuffer::alignment == 0, step);
            QVERIFY2(bytes.size() % FileSystem::DirectBuffer::alignment == 0, step);
            QVERIFY2(bytes.size() - expected.size() <
                         LogImage::sizeQuantum + FileSystem::DirectBuffer::alignment,
                     step);
            const qsizetype open = bytes.indexOf('[');
            QVERIFY2(open < FileSystem::DirectBuffer::alignment, step);
            QVERIFY2(bytes.first(open).trimmed().isEmpty(), step);
            QVERIFY2(bytes.sliced(open + expected.size()).trimmed().isEmpty(), step);
        };
        check("empty");
        entries.prepend(encoded(1, 10));
        check("first entry");
        for (int n = 2; n <= 5; ++n)
            entries.prepend(encoded(n, 100));
        check("four at once");
        const quint64 layouts = image.layouts();
        for (int n = 6; n <= 400; ++n) {
            entries.prepend(encoded(n, 2000 + n % 7));
            if (entries.size() > 200)
                entries.resize(200);
            check(qPrintable(QStringLiteral("appended %1").arg(n)));
            if (QTest::currentTestFailed())
                return;
        }
        // Most changes follow in place; the room in front runs out only now and then.
        QCOMPARE_LT(image.layouts() - layouts, 60u);
        entries.prepend(encoded(401, 300 * 1000)); // more than the room: laid out again
        check("a huge entry");
        entries.resize(3);
        check("cut to three");
        entries.removeAt(1);
        check("one from the middle gone: laid out again");
        entries = {encoded(1, 5)};
        check("replaced by an unrelated list");
        entries.clear();
        check("cleared");
    }

    // A reader that opened the file, or another link to it, keeps the version it has: the
    // spare is written into only while it is Joltmate's alone.
    void anOpenOrLinkedOldFileIsNeverWrittenInto_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a reader holds it open") << false;
        QTest::newRow("another link to it") << true;
    }

    void anOpenOrLinkedOldFileIsNeverWrittenInto()
    {
        QFETCH(bool, link);
        QTemporaryDir dir;
        LogStore store(dir.path());
        const QString big(4000, 'b'); // a log written straight to the disk
        for (int i = 1; i <= 100; ++i)
            store.append(LogEntry::make("Source", {}, QString::number(i) + ' ' + big, false));
        store.flush();
        store.append(entry(101));
        store.flush(); // the first file is the spare now
        const QByteArray held = readFile(store.fileURL());
        QFile reader(store.fileURL());
        const QString copy = QDir(dir.path()).filePath("logs.json.backup");
        if (link)
            QVERIFY(::link(QFile::encodeName(store.fileURL()), QFile::encodeName(copy)) == 0);
        else
            QVERIFY(reader.open(QIODevice::ReadOnly));
        for (int i = 102; i <= 105; ++i) {
            store.append(entry(i));
            store.flush();
        }
        QCOMPARE(link ? readFile(copy) : reader.readAll(), held);
        QCOMPARE(LogStore(dir.path()).entries(), store.entries());
    }

    // The spare goes as the application ends and with the store; a later change is still
    // written.
    void theSpareGoesAtTheEnd()
    {
        QTemporaryDir dir;
        const auto files = [&dir] {
            return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        };
        {
            LogStore store(dir.path());
            for (int i = 1; i <= 3; ++i) {
                store.append(entry(i));
                store.flush();
            }
            QCOMPARE(files().size(), 2); // the file and its spare
            store.finish();
            QCOMPARE(files(), QStringList{"logs.json"});
            store.append(entry(4));
            store.flush();
            QCOMPARE(LogStore(dir.path()).entries(), store.entries());
            store.append(entry(5));
            store.flush();
        }
        QCOMPARE(files(), QStringList{"logs.json"});
        QCOMPARE(LogStore(dir.path()).entries().size(), 5);
    }

    // Flushing and destroying the store write at once, without waiting out the delay.
    void flushAndDestructionDoNotWaitForTheDelay()
    {
        using namespace std::chrono_literals;
        QTemporaryDir dir;
        QElapsedTimer elapsed;
        elapsed.start();
        {
            LogStore store(dir.path(), nullptr, 1h);
            store.append(entry(1));
            store.flush();
            QCOMPARE(store.completedWrites(), 1u);
            QCOMPARE(LogStore(dir.path()).entries().size(), 1);
            store.append(entry(2));
        }
        QCOMPARE(LogStore(dir.path()).entries().size(), 2);
        QCOMPARE_LT(elapsed.elapsed(), 30000);
    }

    // A clean stop right after a burst keeps the whole burst: the pending write is finished
    // before the process ends.
    void sigtermAfterABurstKeepsTheBurst()
    {
        QTemporaryDir dir;
        QProcess writer;
        // LOGSTORE_WRITER is the path of the writer program. 150 stays below the limit of 200, so
        // trimming cannot explain a missing entry.
        writer.start(LOGSTORE_WRITER, {dir.path(), "burst", "150"});
        QVERIFY2(writer.waitForReadyRead(30000), "the writer never got ready");
        // The writer prints this after its last append, when writes may still be pending. The
        // signal therefore tests the work done on the way out, not the appending.
        QCOMPARE(writer.readLine().trimmed(), "ready");
        ::kill(pid_t(writer.processId()), SIGTERM);
        QVERIFY(writer.waitForFinished(30000));
        // A normal exit with code 0 shows that the signal was turned into an orderly quit: a
        // process ended by SIGTERM itself would be reported as a crash.
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        const LogStore store(dir.path());
        // The count alone would not catch a wrong or repeated entry, so the number at the start of
        // each output is checked too, from 150 in front down to 1.
        QCOMPARE(store.entries().size(), 150);
        for (int i = 0; i < 150; ++i)
            QCOMPARE(store.entries().at(i).output.section(' ', 0, 0).toInt(), 150 - i);
    }

    void killedWhileWritingLosesNothingWritten_data()
    {
        QTest::addColumn<QString>("delayMs");
        QTest::addColumn<QString>("pad");
        QTest::newRow("every change written at once") << "0"
                                                      << "0";
        QTest::newRow("bursts of 5 ms") << "5"
                                        << "0";
        // 200 entries of 3 KiB: a log written straight to the disk, from an aligned window.
        QTest::newRow("large log, every change written at once") << "0"
                                                                 << "3000";
    }

    // kill -9 at random moments of a stream of appends, now and then with an unreadable file
    // planted first: every file parses, nothing written before is lost, and the unreadable
    // content survives whole, in place or kept aside.
    void killedWhileWritingLosesNothingWritten()
    {
        QFETCH(QString, delayMs);
        QFETCH(QString, pad);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("logs.json");
        int newest = 0;                       // the newest number on disk so far
        std::optional<QByteArray> unreadable; // planted and not yet replaced
        constexpr int runs = 200;
        int checked = 0; // runs that left a written file to check
        for (int run = 0; run < runs; ++run) {
            if (run % 10 == 5) {
                unreadable = "not json " + QByteArray::number(run);
                writeFile(path, *unreadable);
            }
            QProcess writer;
            writer.start(LOGSTORE_WRITER, {dir.path(), "count", delayMs, pad});
            QVERIFY2(writer.waitForReadyRead(30000), "the writer never started");
            QTest::qSleep(QRandomGenerator::global()->bounded(1, 25));
            writer.kill();
            QVERIFY(writer.waitForFinished(30000));

            if (!QFile::exists(path) && newest == 0)
                continue; // killed before the very first write
            const QByteArray bytes = readFile(path);
            if (unreadable && bytes == *unreadable)
                continue; // killed before the first write: still in place, untouched
            if (unreadable) {
                bool kept = false;
                for (const QString &name :
                     QDir(dir.path()).entryList({"logs.json.unreadable*"}, QDir::Files))
                    kept = kept || readFile(QDir(dir.path()).filePath(name)) == *unreadable;
                QVERIFY2(kept,
                         qPrintable(QStringLiteral("run %1 lost the unreadable file").arg(run)));
                unreadable.reset();
                newest = 0; // the log started empty
            }
            QJsonParseError error;
            const QJsonArray array = QJsonDocument::fromJson(bytes, &error).array();
            QVERIFY2(error.error == QJsonParseError::NoError,
                     qPrintable(QStringLiteral("run %1 left: %2").arg(run).arg(bytes.left(80))));
            QVERIFY(!array.isEmpty());
            const auto number = [&array](qsizetype i) {
                return array.at(i).toObject().value("output").toString().section(' ', 0, 0).toInt();
            };
            const int first = number(0);
            QVERIFY2(
                first >= newest,
                qPrintable(QStringLiteral("run %1: %2 after %3").arg(run).arg(first).arg(newest)));
            // Every number from 1 to the newest was appended, so the file holds all of them
            // up to the store's limit: a file cut down to its newest entries would hold fewer.
            QCOMPARE(array.size(), std::min(first, int(LogStore::maxEntries)));
            for (int i = 0; i < array.size(); ++i)
                QCOMPARE(number(i), first - i);
            newest = first;
            ++checked;
        }
        // Runs killed before their first write check nothing: most must have written.
        qInfo("%d of %d runs left a written file to check", checked, runs);
        QVERIFY2(
            checked > runs / 2,
            qPrintable(
                QStringLiteral("only %1 of %2 runs wrote before the kill").arg(checked).arg(runs)));
        // The next start cleans up what the killed writers left.
        LogStore last(dir.path());
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(name == "logs.json" || name.startsWith("logs.json.unreadable"),
                     qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(LogStoreTest)
#include "tst_LogStore.moc"
