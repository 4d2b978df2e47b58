#include "Config/ConfigStore.h"
#include "Platform/Paths.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class ConfigStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstLaunchCreatesFolderAndNoFile()
    {
        const QString folder =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                .filePath("Joltmate");
        QDir(folder).removeRecursively();
        ConfigStore store;
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(store.fileURL(), QDir(folder).filePath("triggers.json"));
        QCOMPARE(store.load(), TriggerSettings::defaults());
        QVERIFY(!QFile::exists(store.fileURL()));
    }

    void loadsSavedValues()
    {
        QTemporaryDir dir;
        ConfigStore store(dir.path());
        writeFile(
            store.fileURL(),
            R"({"slap":{"isEnabled":false,"actionType":"lockScreen","usbEventFilter":"both"},)"
            R"("usb":{"isEnabled":true,"actionType":"openApp","usbEventFilter":"disconnectOnly"}})");
        const TriggerSettings expected{{false, ActionType::lockScreen, USBEventFilter::both},
                                       {true, ActionType::openApp, USBEventFilter::disconnectOnly}};
        QCOMPARE(store.load(), expected);
    }

    void invalidContentGivesDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("unknown filter keeps no part") << QByteArray(
            R"({"slap":{"isEnabled":false,"actionType":"lockScreen","usbEventFilter":"both"},)"
            R"("usb":{"isEnabled":true,"actionType":"openApp","usbEventFilter":"always"}})");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("garbage") << QByteArray("\xff\xfe{not json");
    }

    void invalidContentGivesDefaults()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        ConfigStore store(dir.path());
        writeFile(store.fileURL(), content);
        QCOMPARE(store.load(), TriggerSettings::defaults());
        QCOMPARE(readFile(store.fileURL()), content); // untouched at load
    }

    void saveWritesOneCompactLineThatLoadsBack()
    {
        QTemporaryDir dir;
        ConfigStore store(dir.path());
        const TriggerSettings settings{
            {true, ActionType::captureScreenshot, USBEventFilter::connectOnly},
            {false, ActionType::runAppleScript, USBEventFilter::both}};
        store.save(settings);
        const QByteArray bytes = readFile(store.fileURL());
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(!bytes.contains(' '));
        QCOMPARE(ConfigStore(dir.path()).load(), settings);
        // Atomic replace leaves no temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"triggers.json"});
    }

    void unreadableFileIsKeptAsideBeforeTheFirstSave()
    {
        QTemporaryDir dir;
        ConfigStore store(dir.path());
        const QByteArray corrupt = R"({"slap":{"isEnabled":tru)";
        writeFile(store.fileURL(), corrupt);
        LogCapture log;
        QCOMPARE(store.load(), TriggerSettings::defaults());
        QVERIFY(log.lines().isEmpty()); // silent at load
        store.save(TriggerSettings::defaults());
        QCOMPARE(readFile(store.fileURL() + ".unreadable"), corrupt);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().message.contains("triggers.json.unreadable"));
        QCOMPARE(store.load(), TriggerSettings::defaults());

        // Later saves do not touch the kept copy; a second corrupt file gets its own name.
        store.save(TriggerSettings::defaults());
        QCOMPARE(readFile(store.fileURL() + ".unreadable"), corrupt);
        writeFile(store.fileURL(), "junk");
        ConfigStore again(dir.path());
        again.load();
        again.save(TriggerSettings::defaults());
        QCOMPARE(readFile(store.fileURL() + ".unreadable.1"), "junk");
    }

    void writeFailureIsSilent()
    {
        QTemporaryDir dir;
        ConfigStore store(dir.path());
        // A folder where the file should be makes every write fail, even as root.
        QVERIFY(QDir(dir.path()).mkdir("triggers.json"));
        store.save(TriggerSettings::defaults());
        QVERIFY(QFileInfo(store.fileURL()).isDir());
        QCOMPARE(store.load(), TriggerSettings::defaults());
    }
};

QTEST_GUILESS_MAIN(ConfigStoreTest)
#include "tst_ConfigStore.moc"
