/*
 * Checks that JSON files are written whole or not at all, stay private to the user, and never cost
 * the user content that could not be read. Each test works in a temporary folder of its own and
 * looks at the files left there, their modes and inodes, and the messages logged. A full disk is
 * imitated by a limit on file size. A reader reports content it cannot decode with
 * markUnreadable(), and the next write must then keep that content aside before it replaces the
 * file. The program also serves as its own child process, which dies in the middle of a write.
 */
#include "Core/JsonFile.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat describes a link itself and not its target, so a planted link can be told from a regular
// file that took its place. The return type needs the word struct because a function is called
// stat too.
struct stat statOf(const QString &path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

mode_t modeOf(const QString &path)
{
    // Drops the file type and keeps the permissions with the set-id and sticky bits, so that a
    // stray one of those would fail a comparison too.
    return statOf(path).st_mode & 07777;
}

// Both ways of writing: a new temporary renamed over the file, and the spare swapped with it
// (the activity log's).
void writeKinds_data()
{
    QTest::addColumn<bool>("recycled");
    QTest::newRow("replaced") << false;
    QTest::newRow("recycled") << true;
}

// System takes in fifos and broken links, and Hidden takes in dot files, so nearly anything left
// behind shows up. Folders are not listed. The order is by name, as the expected lists are.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Critical messages only: warnings and notes do not count as errors here.
QStringList errors(const LogCapture &log)
{
    QStringList lines;
    for (const auto &line : log.lines())
        if (line.type == QtCriticalMsg)
            lines.append(line.message);
    return lines;
}

} // namespace

class JsonFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesArePrivateAndReplaceWhole()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Joltmate");
        JsonFile::createFolder(folder);
        QCOMPARE(modeOf(folder), mode_t(0700));
        const QString path = QDir(folder).filePath("logs.json");
        writeFile(path, "[]");
        // The old file is readable by others, so the 0600 expected below cannot have been copied
        // from it.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        // With no umask to take bits away, the new file is private only if the writer asks for
        // that itself.
        const mode_t oldMask = ::umask(0);
        JsonFile file(path);
        // Kept in a variable, because a failing QVERIFY returns at once and would leave the umask
        // at 0 for the tests that follow.
        const bool written = file.write("[1]");
        ::umask(oldMask);
        QVERIFY(written);
        QCOMPARE(readFile(path), "[1]");
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(filesIn(folder), QStringList{"logs.json"});
    }

    // Content in parts is written as their concatenation, empty parts and more parts than
    // one writev takes included.
    void partsAreWrittenInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("logs.json");
        QList<QByteArray> parts;
        QByteArray whole;
        for (int i = 0; i < 3000; ++i) {
            // Every seventh part, from 3 on (3, 10, 17), is empty. That leaves 2571 parts with
            // content; at the 1024 Linux takes in one writev they need three calls even if the
            // empty ones are skipped.
            const QByteArray part = i % 7 == 3 ? QByteArray() : QByteArray::number(i) + ' ';
            parts.append(part);
            whole += part;
        }
        JsonFile file(path);
        QVERIFY(file.write(parts));
        QCOMPARE(readFile(path), whole);
    }

    // A full disk: the write fails part way; the old file must stay whole.
    void failedWriteKeepsTheOldFileAndSaysWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("logs.json");
        const QByteArray old = "[\"old\"]";
        writeFile(path, old);
        JsonFile file(path);
        LogCapture log;
        {
            // In force only inside this block, so that the write after it can succeed on the same
            // JsonFile.
            FileSizeLimit full(16);
            QVERIFY(!file.write(QByteArray(100, 'x')));
            QVERIFY(!file.write(QByteArray(100, 'y')));
        }
        QCOMPARE(readFile(path), old);
        QCOMPARE(filesIn(dir.path()), QStringList{"logs.json"}); // no temporary left
        // Once, with its cause, not at every write.
        QCOMPARE(errors(log).size(), 1);
        // The cause is EFBIG, since a size limit stands in for the full disk; a disk that is
        // really full gives ENOSPC.
        QVERIFY2(errors(log).first().contains(QString::fromLocal8Bit(strerror(EFBIG))),
                 qPrintable(errors(log).first()));
        QVERIFY(file.write("[\"new\"]"));
        QCOMPARE(readFile(path), "[\"new\"]");
        // The end of the trouble is logged as well, so the single error does not stand as the last
        // word.
        QVERIFY(log.lines().last().message.contains("written again"));
    }

    void unreadableContentIsKeptBeforeTheFileIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("logs.json");
        // 200 bytes do not fit under the limit of 64 used below, while the new content of 2 bytes
        // does. A writer that went on after the failed copy would succeed and destroy the only
        // original.
        const QByteArray corrupt(200, '{');
        writeFile(path, corrupt);
        JsonFile file(path);
        QCOMPARE(file.read(), std::optional(corrupt));
        // read() hands over the bytes without judging them. The caller that fails to decode them
        // says so here, and the file itself is touched only at the next write.
        file.markUnreadable(corrupt);
        {
            // No room for the copy: neither a 0-byte copy nor a replaced file.
            FileSizeLimit full(64);
            LogCapture log;
            QVERIFY(!file.write("[]"));
            QCOMPARE(filesIn(dir.path()), QStringList{"logs.json"});
            QCOMPARE(readFile(path), corrupt);
            QVERIFY(errors(log).first().contains("could not be kept aside"));
        }
        // The same object, not marked again: the failed attempt must not have forgotten that a
        // copy is still owed.
        QVERIFY(file.write("[]"));
        QCOMPARE(readFile(path + ".unreadable"), corrupt);
        QCOMPARE(modeOf(path + ".unreadable"), mode_t(0600));
        QCOMPARE(readFile(path), "[]");
    }

    void oneCopyPerDistinctContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("triggers.json");
        // Each call acts out one start of the program: a new JsonFile finds the content, cannot
        // decode it and writes over it. The content is planted again each time because the write
        // replaced it.
        const auto startWith = [&](const QByteArray &content) {
            writeFile(path, content);
            JsonFile file(path);
            file.markUnreadable(*file.read());
            QVERIFY(file.write("{}"));
        };
        startWith("junk");
        startWith("junk"); // the same content again, as a file that stays unreadable gives
        QCOMPARE(filesIn(dir.path()), (QStringList{"triggers.json", "triggers.json.unreadable"}));
        startWith("other junk");
        // The first copy has no number, the next distinct content gets .1, and the earlier copy is
        // not overwritten.
        QCOMPARE(readFile(path + ".unreadable.1"), "other junk");
        QCOMPARE(readFile(path + ".unreadable"), "junk");
    }

    // What cannot be read is moved aside unread: it would block, never end, or is not ours.
    void notARegularFileIsMovedAsideUnread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("larger than the limit") << "large";
        // Write permission without read permission: opening the file for reading fails for
        // everyone but root.
        QTest::newRow("mode 0200") << "writeOnly";
    }

    void notARegularFileIsMovedAsideUnread()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("logs.json");
        const QByteArray name = QFile::encodeName(path);
        const QByteArray content = "[{\"kept\":true}]";
        if (kind == "fifo") {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (kind == "zero") {
            QVERIFY(::symlink("/dev/zero", name.constData()) == 0);
        } else if (kind == "large") {
            writeFile(path, content);
            // Grows the file to one byte over the limit by a hole at its end, so hardly any disk
            // space is used. Its bytes are then no longer equal to content, and the check at the
            // end knows it by its inode.
            QVERIFY(::truncate(name.constData(), JsonFile::maxFileSize + 1) == 0); // sparse
        } else {
            writeFile(path, content);
            QVERIFY(::chmod(name.constData(), 0200) == 0);
        }
        // For the link this is the inode of the link, not of /dev/zero. A rename keeps it, which
        // proves that the thing itself was moved and not copied.
        const ino_t planted = statOf(path).st_ino;

        JsonFile file(path);
        if (const auto bytes = file.read()) {
            // Root reads a 0200 file; its content then takes the decoding road.
            QCOMPARE(kind, "writeOnly");
            QCOMPARE(*bytes, content);
            file.markUnreadable(*bytes);
        }
        LogCapture log;
        // In the rows where read() gave nothing, nobody called markUnreadable(): the failed read
        // alone has to make the write move the file aside.
        QVERIFY(file.write("[]"));
        QCOMPARE(readFile(path), "[]");
        // A regular file and not the link, so the new content did not go through to /dev/zero.
        QVERIFY(S_ISREG(statOf(path).st_mode));
        const QString aside = path + ".unreadable";
        // The inode comes first on purpose: when it matches, readFile() is not called and cannot
        // hang on the fifo or the endless device. The content matters where root could read the
        // file and a copy with a new inode was made.
        QVERIFY2(statOf(aside).st_ino == planted || readFile(aside) == content,
                 "the unreadable file is no longer there");
        QVERIFY(errors(log).first().contains("logs.json.unreadable"));
    }

    void aFolderInTheWayIsAnErrorNotLost_data() { writeKinds_data(); }
    void aFolderInTheWayIsAnErrorNotLost()
    {
        QFETCH(bool, recycled);
        QTemporaryDir dir;
        const QString path = dir.filePath("triggers.json");
        QVERIFY(QDir(dir.path()).mkdir("triggers.json"));
        JsonFile file(path);
        QCOMPARE(file.read(), std::nullopt);
        LogCapture log;
        // A file cannot be renamed over a folder, so both ways have to give up and clean up after
        // themselves.
        QVERIFY(!(recycled ? file.writeRecycled("{}") : file.write("{}")));
        QVERIFY(QFileInfo(path).isDir());
        // filesIn() leaves folders out, so an empty list means that no temporary or spare
        // remained.
        QCOMPARE(filesIn(dir.path()), QStringList{});
        QCOMPARE(errors(log).size(), 1);
    }

    void aLinkToARegularFileStaysALink_data() { writeKinds_data(); }
    void aLinkToARegularFileStaysALink()
    {
        QFETCH(bool, recycled);
        QTemporaryDir dir;
        const QString real = dir.filePath("dotfiles-triggers.json");
        const QString path = dir.filePath("triggers.json");
        writeFile(real, "{}");
        QVERIFY(QFile::link(real, path));
        JsonFile file(path);
        // Written three times so that each way also has to cope with what its earlier writes left
        // behind. The content is checked in the link's target.
        for (const QByteArray content : {"{\"a\":1}", "{\"a\":2}", "{\"a\":3}"}) {
            QVERIFY(recycled ? file.writeRecycled(content) : file.write(content));
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(readFile(real), content);
        }
    }

    // Only names we would write go: files of the user's beside ours that merely look like
    // "<name>.XXXXXX" (a backup, a dated copy) stay.
    void staleTemporariesAreRemovedAndNothingElse()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("logs.json");
        // Of these twelve names three go: the file's name, ".joltmate-", exactly six letters or
        // digits, then ".tmp". With seven characters, or without ".tmp", a name stays.
        for (const char *name :
             {"logs.json", "logs.json.joltmate-a1B2c3.tmp", "logs.json.joltmate-ZZZZZZ.tmp",
              "logs.json.backup", "logs.json.2024v1", "logs.json.a1B2c3", "logs.json.unreadable",
              "logs.json.unreadable.1", "logs.json.joltmate-1234567.tmp",
              "logs.json.joltmate-a1B2c3", "triggers.json.before",
              "triggers.json.joltmate-a1B2c3.tmp"})
            writeFile(dir.filePath(name), "x");
        JsonFile(path).removeStaleTemporaries();
        // There is no triggers.json in the folder; the clean-up has to work without the file
        // itself.
        JsonFile(dir.filePath("triggers.json")).removeStaleTemporaries();
        QCOMPARE(filesIn(dir.path()),
                 (QStringList{"logs.json", "logs.json.2024v1", "logs.json.a1B2c3",
                              "logs.json.backup", "logs.json.joltmate-1234567.tmp",
                              "logs.json.joltmate-a1B2c3", "logs.json.unreadable",
                              "logs.json.unreadable.1", "triggers.json.before"}));
    }

    // A writer killed between creating its temporary and renaming it leaves a name the
    // clean-up recognises.
    void aKilledWritersTemporaryIsRecognised()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("triggers.json");
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({"--die-writing", path});
        child.start();
        QVERIFY(child.waitForFinished(30000));
        // CrashExit means that a signal ended the child. Had the write merely failed, the child
        // would have returned 0 and the test would stop here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList left = filesIn(dir.path());
        // The target never existed, so the one file left is the temporary.
        QCOMPARE(left.size(), 1);
        QVERIFY2(QRegularExpression("^triggers\\.json\\.joltmate-[A-Za-z0-9]{6}\\.tmp$")
                     .match(left.first())
                     .hasMatch(),
                 qPrintable(left.first()));
        JsonFile(path).removeStaleTemporaries();
        QCOMPARE(filesIn(dir.path()), QStringList());
    }
};

// Written out instead of using a QtTest macro, because the child started by
// aKilledWritersTemporaryIsRecognised() has to branch off before any test runs.
int main(int argc, char **argv)
{
    // A writer that dies in the middle of its write: SIGXFSZ's default action at a write
    // beyond the file-size limit kills it between creating its temporary and the rename.
    if (argc == 3 && std::strcmp(argv[1], "--die-writing") == 0) {
        // An ignored signal stays ignored in a started program. The write would then fail with
        // EFBIG and clean up, and nothing would be left to recognise.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        // Read first so that only the soft limit changes and the hard one is passed back as it
        // was.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &limit);
        JsonFile(QString::fromLocal8Bit(argv[2])).write(QByteArray(100, 'x'));
        return 0;
    }
    QCoreApplication app(argc, argv);
    JsonFileTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_JsonFile.moc"
