/*
 * Checks how ConfigStore loads and saves the trigger settings as a JSON file, above all when the
 * file or the disk is bad. Loading falls back to the defaults without touching what it found; the
 * next save then puts that content aside before writing its own. Tests work in a temporary folder
 * of their own, except the first-launch one, which uses the default location. Results are often
 * read back through a second store on the same folder, so that they come from the file and not
 * from the first store's memory.
 */
#include "Config/ConfigStore.h"
#include "Platform/Paths.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TriggerMapping.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class ConfigStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstLaunchCreatesFolderAndNoFile()
    {
        const QString folder =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                .filePath("Joltmate");
        // An earlier run may have left the folder, so it is removed first; what is found below was
        // then made by the constructor.
        QDir(folder).removeRecursively();
        ConfigStore store;
        QVERIFY(QFileInfo(folder).isDir());
        // The log beside it holds script output: the folder is the user's alone.
        QCOMPARE(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadUser |
                                                      QFile::WriteUser | QFile::ExeUser);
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
        // The two triggers differ in each of the three fields, so parts swapped or mixed up while
        // reading would show.
        const TriggerSettings expected =
            triggerMapping({false, ActionType::lockScreen, USBEventFilter::both},
                           {true, ActionType::openApp, USBEventFilter::disconnectOnly});
        QCOMPARE(store.load(), expected);
    }

    void invalidContentGivesDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The slap part is valid and switched off, but "always" is no known filter, so the whole
        // file is rejected and slap returns to its default too.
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
        const TriggerSettings settings =
            triggerMapping({true, ActionType::captureScreenshot, USBEventFilter::connectOnly},
                           {false, ActionType::runAppleScript, USBEventFilter::both});
        store.save(settings);
        const QByteArray bytes = readFile(store.fileURL());
        // None of the keys or values contains a space or line break, so one found here could only
        // come from indented output.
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
        // Cut off in the middle of "true", as after an interrupted write, so it does not parse as
        // JSON.
        const QByteArray corrupt = R"({"slap":{"isEnabled":tru)";
        writeFile(store.fileURL(), corrupt);
        LogCapture log;
        QCOMPARE(store.load(), TriggerSettings::defaults());
        QVERIFY(log.lines().isEmpty()); // silent at load
        // This save would overwrite the corrupt text, so the copy is made now, and the single log
        // line tells where it went.
        store.save(TriggerSettings::defaults());
        QCOMPARE(readFile(store.fileURL() + ".unreadable"), corrupt);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().message.contains("triggers.json.unreadable"));
        QCOMPARE(store.load(), TriggerSettings::defaults());

        // Later saves do not touch the kept copy; a second corrupt file gets its own name.
        store.save(TriggerSettings::defaults());
        QCOMPARE(readFile(store.fileURL() + ".unreadable"), corrupt);
        writeFile(store.fileURL(), "junk");
        // A new store meets the junk at load. The name ending in .unreadable is already taken by
        // the first copy, so this one gets .1 and both survive.
        ConfigStore again(dir.path());
        again.load();
        again.save(TriggerSettings::defaults());
        QCOMPARE(readFile(store.fileURL() + ".unreadable.1"), "junk");
    }

    // A full disk (or a folder in the way): the old file stays whole, the settings stay in
    // memory, and the failure is an error with its cause.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("folderInTheWay");
        QTest::newRow("full disk") << false;
        QTest::newRow("folder in the way") << true;
    }

    void failedSaveKeepsTheOldFile()
    {
        QFETCH(bool, folderInTheWay);
        QTemporaryDir dir;
        ConfigStore store(dir.path());
        store.save(TriggerSettings::defaults());
        const QByteArray before = readFile(store.fileURL());
        if (folderInTheWay) {
            // A folder cannot be replaced by renaming a file over it, so the save fails at its
            // last step even with room on the disk.
            QVERIFY(QFile::remove(store.fileURL()));
            QVERIFY(QDir(dir.path()).mkdir("triggers.json"));
        }
        const TriggerSettings changed =
            triggerMapping({true, ActionType::lockScreen, USBEventFilter::both},
                           {true, ActionType::showDesktop, USBEventFilter::both});
        LogCapture log;
        {
            // Half the size of the old file is too little for the new one, which has the same
            // keys. The limit ends with this block, so the later save has room again, while the
            // log capture outlives it.
            FileSizeLimit full(before.size() / 2);
            store.save(changed);
        }
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().first().type, QtCriticalMsg);
        QVERIFY2(log.lines().first().message.contains("triggers.json could not be written ("),
                 qPrintable(log.lines().first().message));
        if (folderInTheWay) {
            // The folder in the way is left alone, neither removed nor moved aside.
            QVERIFY(QFileInfo(store.fileURL()).isDir());
        } else {
            QCOMPARE(readFile(store.fileURL()), before);
            store.save(changed); // room again
            QCOMPARE(ConfigStore(dir.path()).load(), changed);
        }
        // Only files are listed, so the folder does not count and the list is empty in that case.
        // A temporary file left by the failed save would show up in both.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 folderInTheWay ? QStringList() : QStringList{"triggers.json"});
    }

    // A FIFO would block the main thread, /dev/zero would never end: neither is read, and
    // the next save moves it aside instead of copying it.
    void notARegularFileGivesDefaultsAtOnce_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("fifo") << true;
        QTest::newRow("link to /dev/zero") << false;
    }

    void notARegularFileGivesDefaultsAtOnce()
    {
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        ConfigStore store(dir.path());
        const QByteArray name = QFile::encodeName(store.fileURL());
        // Both calls return 0 on success. The link points to a device that delivers bytes without
        // end, the FIFO has no writer, so a plain open for reading would wait.
        QVERIFY(fifo ? ::mkfifo(name.constData(), 0600) == 0
                     : ::symlink("/dev/zero", name.constData()) == 0);
        QCOMPARE(store.load(), TriggerSettings::defaults());
        store.save(TriggerSettings::defaults());
        QCOMPARE(ConfigStore(dir.path()).load(), TriggerSettings::defaults());
        // isFile() follows links, so it would be false if the link to /dev/zero were still there:
        // the save has to replace the link, not write through it.
        QVERIFY(QFileInfo(store.fileURL()).isFile());
        const QFileInfo aside(store.fileURL() + ".unreadable");
        // The FIFO must still exist as something other than a regular file, and the link must
        // still be a link; a copy of the content would fail either check.
        QVERIFY(fifo ? !aside.isFile() && aside.exists() : aside.isSymLink());
        // In Qt's flags 0x0070 covers the group and 0x0007 everyone else. A file only its owner
        // may read and write has 0x6600, and masked with 0x0077 that gives 0.
        QCOMPARE(QFileInfo(store.fileURL()).permissions() & 0x0077, QFile::Permissions());
    }
};

QTEST_GUILESS_MAIN(ConfigStoreTest)
#include "tst_ConfigStore.moc"
