// The Logs tab's export, against real files: a full disk (a 64 KiB tmpfs, and the
// file-size limit), things at the chosen name that are not regular files, and the names
// that are written. A failed export leaves whatever was there as it was, leaves no
// temporary behind and says why.
#include "Logging/LogStore.h"
#include "Views/LogListModel.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Set in main(): whether this process has a mount namespace of its own to mount in.
bool g_privateMounts = false;
QString g_privateMountsFailure;

// A private mount namespace, entered before any thread exists: as root directly, otherwise
// inside a user namespace of our own.
void enterPrivateMounts()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            g_privateMountsFailure =
                QStringLiteral("a 64 KiB tmpfs needs root or unprivileged user namespaces "
                               "(sysctl kernel.unprivileged_userns_clone=1): %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        writeFile(QStringLiteral("/proc/self/setgroups"), "deny");
        writeFile(QStringLiteral("/proc/self/uid_map"),
                  QByteArray::number(uid) + " " + QByteArray::number(uid) + " 1");
        writeFile(QStringLiteral("/proc/self/gid_map"),
                  QByteArray::number(gid) + " " + QByteArray::number(gid) + " 1");
    } else if (::unshare(CLONE_NEWNS) != 0) {
        g_privateMountsFailure = QStringLiteral("unshare(CLONE_NEWNS) failed: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Nothing mounted here reaches the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_privateMountsFailure = QStringLiteral("mount --make-rprivate / failed: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    g_privateMounts = true;
}

struct stat lstatOf(const QString &path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A device node the test may replace by mistake without harm: /dev/null's numbers, made in
// the test's folder (root only; otherwise a link to /dev/null itself, which an ordinary
// user cannot replace either way).
bool makeDevice(const QString &path)
{
    if (::geteuid() == 0)
        return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    return QFile::link(QStringLiteral("/dev/null"), path);
}

} // namespace

class LogExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_storeDir;
    std::unique_ptr<LogStore> m_store;
    LogListModel m_model;

    QByteArray expectedExport() const
    {
        return LogStore::exportText(m_store->entries(), QDateTime::currentDateTime()).toUtf8();
    }
    // The export's own time can be a second later than the expected text's.
    static QByteArray withoutExportTime(QByteArray text)
    {
        const qsizetype start = text.indexOf("\nExported: ");
        const qsizetype end = start < 0 ? -1 : text.indexOf('\n', start + 1);
        if (end > start)
            text.remove(start, end - start);
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<LogStore>(m_storeDir.path());
        // About 415 KB of export text, as a full log of a chatty script gives.
        for (int i = 0; i < LogStore::maxEntries; ++i)
            m_store->append(LogEntry::make(QStringLiteral("Shell Script"),
                                           QStringLiteral("/home/user/bin/report.sh"),
                                           QString(2000, QLatin1Char('a' + i % 26)), i % 7 == 0));
        m_model.setStore(m_store.get());
        QVERIFY(expectedExport().size() > 400 * 1000);
    }

    // A full disk, two ways: the earlier export stays whole, no temporary is left, and the
    // failure says why.
    void fullDiskKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<int>("error");
        QTest::newRow("64 KiB tmpfs") << "tmpfs" << ENOSPC;
        QTest::newRow("file-size limit") << "limit" << EFBIG;
    }

    void fullDiskKeepsTheEarlierFile()
    {
        QFETCH(QString, disk);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString folder = dir.filePath("disk");
        QVERIFY(QDir().mkdir(folder));
        const QByteArray mountPoint = QFile::encodeName(folder);
        if (disk == "tmpfs") {
            QVERIFY2(g_privateMounts, qPrintable(g_privateMountsFailure));
            QVERIFY2(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k,mode=0700") ==
                         0,
                     std::strerror(errno));
        }
        const auto unmount = qScopeGuard([&] {
            if (disk == "tmpfs")
                ::umount2(mountPoint.constData(), MNT_DETACH);
        });
        const QString path = QDir(folder).filePath("Joltmate-Logs.txt");
        const QByteArray earlier =
            "Joltmate Logs\nExported: 2026-12-31 23:59:59\n" + QByteArray(30 * 1024, '-') + '\n';
        writeFile(path, earlier);
        const ino_t inode = lstatOf(path).st_ino;

        QSignalSpy changed(&m_model, &LogListModel::exportFailureChanged);
        bool exported = true;
        {
            std::optional<FileSizeLimit> limit;
            if (disk == "limit")
                limit.emplace(64 * 1024);
            exported = m_model.exportTo(QUrl::fromLocalFile(path));
        }
        QVERIFY(!exported);
        QCOMPARE(changed.size(), 1);
        const QString failure = m_model.exportFailure();
        QVERIFY2(failure.contains(QString::fromLocal8Bit(std::strerror(error))),
                 qPrintable(failure));
        QVERIFY2(failure.contains(path), qPrintable(failure));
        QVERIFY(readFile(path) == earlier);
        QCOMPARE(lstatOf(path).st_ino, inode);
        QCOMPARE(namesIn(folder), QStringList{"Joltmate-Logs.txt"});

        // Room again: the export goes through and the failure is gone.
        QVERIFY(m_model.exportTo(QUrl::fromLocalFile(dir.filePath("again.txt"))));
        QVERIFY(m_model.exportFailure().isEmpty());
        QCOMPARE(changed.size(), 2);
    }

    // What is at the chosen name: only a regular file (or a link to one) or a new name is
    // written; anything else is refused and stays what it was.
    void onlyRegularFilesAreWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("new name") << "new" << true;
        QTest::newRow("regular file, mode 0640") << "file" << true;
        QTest::newRow("link to a regular file") << "linkToFile" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to a FIFO") << "linkToFifo" << false;
        QTest::newRow("link to a device") << "linkToDevice" << false;
        QTest::newRow("socket") << "socket" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("link to nothing") << "dangling" << false;
    }

    void onlyRegularFilesAreWritten()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("Joltmate-Logs.txt");
        const QString other = dir.filePath("elsewhere");
        const QByteArray name = QFile::encodeName(path);
        int socketFd = -1;
        if (kind == "file") {
            writeFile(path, "old");
            QVERIFY(::chmod(name.constData(), 0640) == 0);
        } else if (kind == "linkToFile") {
            writeFile(other, "old");
            QVERIFY(QFile::link(other, path));
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (kind == "linkToFifo") {
            QVERIFY(::mkfifo(QFile::encodeName(other).constData(), 0600) == 0);
            QVERIFY(QFile::link(other, path));
        } else if (kind == "linkToDevice") {
            QVERIFY(makeDevice(other));
            QVERIFY(QFile::link(other, path));
        } else if (kind == "socket") {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            std::strcpy(address.sun_path, name.constData());
            QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(other, path));
        }
        const struct stat before = lstatOf(path);
        const struct stat otherBefore = lstatOf(other);
        const QStringList namesBefore = namesIn(dir.path());

        const bool exported = m_model.exportTo(QUrl::fromLocalFile(path));
        if (socketFd >= 0)
            ::close(socketFd);
        QCOMPARE(exported, written);
        QCOMPARE(m_model.exportFailure().isEmpty(), written);
        if (written) {
            const QString target = kind == "linkToFile" ? other : path;
            QCOMPARE(withoutExportTime(readFile(target)), withoutExportTime(expectedExport()));
            if (kind == "linkToFile")
                QVERIFY(QFileInfo(path).isSymLink());
            if (kind == "file")
                QCOMPARE(lstatOf(path).st_mode & 07777, mode_t(0640));
            if (kind == "new")
                QCOMPARE(lstatOf(path).st_mode & 07777, mode_t(0666 & ~[] {
                             const mode_t mask = ::umask(0);
                             ::umask(mask);
                             return mask;
                         }()));
        } else {
            // The same thing, of the same kind, still there; nothing new beside it.
            QCOMPARE(lstatOf(path).st_ino, before.st_ino);
            QCOMPARE(lstatOf(path).st_mode, before.st_mode);
            QCOMPARE(lstatOf(other).st_ino, otherBefore.st_ino);
            QCOMPARE(lstatOf(other).st_mode, otherBefore.st_mode);
            QCOMPARE(namesIn(dir.path()), namesBefore);
            QVERIFY2(m_model.exportFailure().contains(path), qPrintable(m_model.exportFailure()));
        }
        QCOMPARE(namesIn(dir.path()),
                 namesBefore.isEmpty() ? QStringList{"Joltmate-Logs.txt"} : namesBefore);
    }
};

int main(int argc, char **argv)
{
    enterPrivateMounts(); // before Qt starts any thread
    QCoreApplication app(argc, argv);
    LogExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LogExport.moc"
