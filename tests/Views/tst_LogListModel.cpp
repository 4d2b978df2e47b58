/*
 * Puts a list model over a log store and compares the row signals it emits with what was appended,
 * trimmed or cleared. The newest entry is expected in row 0 and the oldest in the bottom row.
 * Spies are attached after setStore(), so what that call emits is not counted. The stores are
 * declared before their models and so outlive them. A table of outputs then checks how preview()
 * shortens a text.
 */
#include "Logging/LogStore.h"
#include "Views/LogListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The number goes into the source name as well as the output, so sourceAt() can tell which entry a
// row holds.
LogEntry entry(int n)
{
    return LogEntry::make(QStringLiteral("Source %1").arg(n), QString(), QString::number(n), false);
}

QString sourceAt(const LogListModel &model, int row)
{
    return model.data(model.index(row), LogListModel::SourceRole).toString();
}

} // namespace

class LogListModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Appends insert one row at the top, the trim removes the bottom one, clearing removes
    // them all: the view keeps the rows it has laid out.
    void rowsFollowTheStoreWithoutResets()
    {
        QTemporaryDir dir;
        LogStore store(dir.path(), nullptr, 1h);
        store.append(entry(0));
        LogListModel model;
        // The tester checks the model's consistency on its signals throughout the test and reports
        // a violation as a test failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        QCOMPARE(model.count(), 1);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counted(&model, &LogListModel::countChanged);
        // Starts at 1 because entry 0 is already in the store: 199 appends fill it to exactly 200,
        // so nothing is trimmed yet.
        for (int i = 1; i < LogStore::maxEntries; ++i)
            store.append(entry(i));
        QCOMPARE(model.count(), LogStore::maxEntries);
        QCOMPARE(inserted.size(), LogStore::maxEntries - 1);
        // Arguments 1 and 2 of rowsInserted and rowsRemoved are the first and last row; argument 0
        // is the parent.
        QCOMPARE(inserted.last().at(1).toInt(), 0);
        QCOMPARE(inserted.last().at(2).toInt(), 0);
        QVERIFY(removed.isEmpty());
        QCOMPARE(counted.size(), LogStore::maxEntries - 1);

        inserted.clear();
        counted.clear();
        // The 201st entry pushes out entry 0: row 199 goes, a new row 0 comes, and entry 1 is now
        // at the bottom.
        store.append(entry(200));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), LogStore::maxEntries - 1);
        QCOMPARE(inserted.size(), 1);
        QVERIFY(counted.isEmpty()); // still 200
        QCOMPARE(sourceAt(model, 0), "Source 200");
        QCOMPARE(sourceAt(model, LogStore::maxEntries - 1), "Source 1");

        removed.clear();
        store.clear();
        // Clearing is one signal spanning rows 0 to 199, not 200 signals.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), LogStore::maxEntries - 1);
        QCOMPARE(model.count(), 0);
        QVERIFY(reset.isEmpty());

        store.append(entry(201));
        QCOMPARE(model.count(), 1);
        QCOMPARE(sourceAt(model, 0), "Source 201");
        QVERIFY(reset.isEmpty());
    }

    // Over a log loaded from its file, every append past 200 removes the bottom row.
    void appendsOverALoadedLogRemoveOneRowEach()
    {
        QTemporaryDir dir;
        {
            // Destroyed at the end of this block, before the second store opens the same folder
            // and loads the 150 entries.
            LogStore first(dir.path(), nullptr, 0ms);
            for (int i = 0; i < 150; ++i)
                first.append(entry(i));
        }
        LogStore store(dir.path(), nullptr, 1h);
        LogListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // 150 loaded and 110 appended make 260, so 60 rows are removed and entry 60 is the oldest
        // left.
        for (int i = 150; i < 260; ++i)
            store.append(entry(i));
        QCOMPARE(model.count(), LogStore::maxEntries);
        QCOMPARE(sourceAt(model, LogStore::maxEntries - 1), "Source 60");
        QCOMPARE(removed.size(), 60);
    }

    void preview_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one line") << "done"
                                  << "done";
        QTest::newRow("three lines") << "a\nb\nc"
                                     << "a\nb\nc";
        QTest::newRow("three lines and a newline") << "a\nb\nc\n"
                                                   << "a\nb\nc";
        QTest::newRow("ten lines") << "1\n2\n3\n4\n5\n6\n7\n8\n9\n10"
                                   << "1\n2\n3";
        QTest::newRow("one long line") << QString(16 * 1024, 'x') << QString(1500, 'x');
        // The 1500-character limit covers the whole preview: "a" and its newline take 2, leaving
        // 1498 for the second line and nothing for the third.
        QTest::newRow("long second line") << "a\n" + QString(4000, 'y') + "\nc"
                                          << "a\n" + QString(1498, 'y');
    }
    void preview()
    {
        QFETCH(QString, output);
        QFETCH(QString, shown);
        QCOMPARE(LogListModel::preview(output), shown);
    }
};

QTEST_GUILESS_MAIN(LogListModelTest)
#include "tst_LogListModel.moc"
