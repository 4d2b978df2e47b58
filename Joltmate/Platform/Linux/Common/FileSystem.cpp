#include "Platform/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <vector>

const QString FileSystem::temporaryPrefix = QStringLiteral(".joltmate-");
const QString FileSystem::temporarySuffix = QStringLiteral(".tmp");

namespace {

QString causeOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor over, open.
    int take()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // close() reports the last deferred write error on some file systems.
    int release()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Writes the pieces in order with as few system calls as writev allows, so a caller that
// keeps its content in parts never joins them into one copy first.
bool writeAll(int fd, const QList<QByteArray> &parts)
{
    std::vector<iovec> pieces;
    pieces.reserve(size_t(parts.size()));
    for (const QByteArray &part : parts) {
        if (!part.isEmpty())
            pieces.push_back({const_cast<char *>(part.constData()), size_t(part.size())});
    }
    size_t next = 0;
    while (next < pieces.size()) {
        const int count = int(std::min<size_t>(pieces.size() - next, IOV_MAX));
        const ssize_t n = ::writev(fd, pieces.data() + next, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        // A short write: skip what went out, go on from the middle of a piece.
        auto left = size_t(n);
        while (next < pieces.size() && left >= pieces[next].iov_len)
            left -= pieces[next++].iov_len;
        if (left > 0) {
            pieces[next].iov_base = static_cast<char *>(pieces[next].iov_base) + left;
            pieces[next].iov_len -= left;
        }
    }
    return true;
}

// Creates a new temporary beside target with the given mode (the umask applies). Returns
// its descriptor, or -1 with errno set.
int createTemporary(const QByteArray &target, mode_t mode, QByteArray &name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray random(6, '\0');
        for (char &c : random)
            c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        name = target + QFile::encodeName(FileSystem::temporaryPrefix) + random +
               QFile::encodeName(FileSystem::temporarySuffix);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Syncs the folder, so a rename in it survives a power loss.
bool syncFolder(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

// Writes the bytes at the start of the file: straight to the disk when they are aligned and
// `direct` still holds, through the page cache otherwise (and from then on where the file
// system refuses direct writes).
bool writeFromStart(int fd, QByteArrayView bytes, bool &direct)
{
    const int flags = ::fcntl(fd, F_GETFL);
    const bool aligned =
        reinterpret_cast<quintptr>(bytes.data()) % FileSystem::DirectBuffer::alignment == 0 &&
        bytes.size() % FileSystem::DirectBuffer::alignment == 0;
    bool writingDirect = false;
    if (direct && aligned && flags >= 0) {
        writingDirect = ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
        direct = writingDirect;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EINVAL && writingDirect) {
            // Alignment this device or file system does not take: the page cache, then.
            writingDirect = false;
            direct = false;
            if (::fcntl(fd, F_SETFL, flags) != 0)
                return false;
            continue;
        }
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

FileSystem::ReadOutcome FileSystem::readRegularFile(const QString &path, qint64 maxSize)
{
    using Kind = ReadOutcome::Kind;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT ? ReadOutcome{Kind::missing, {}, {}}
                               : ReadOutcome{Kind::unreadable, {}, causeOf(errno)};
    struct stat info = {};
    if (::fstat(fd.get(), &info) != 0)
        return {Kind::unreadable, {}, causeOf(errno)};
    if (S_ISDIR(info.st_mode))
        return {Kind::directory, {}, QStringLiteral("it is a folder")};
    if (!S_ISREG(info.st_mode))
        return {Kind::unreadable, {}, QStringLiteral("it is not a regular file")};
    const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(maxSize);
    if (info.st_size > maxSize)
        return {Kind::unreadable, {}, tooLarge};
    QByteArray content;
    content.resize(qsizetype(info.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == content.size()) {
            if (content.size() > maxSize)
                return {Kind::unreadable, {}, tooLarge};
            content.resize(std::min<qsizetype>(content.size() * 2, maxSize + 1));
        }
        const ssize_t n = ::read(fd.get(), content.data() + used, size_t(content.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {Kind::unreadable, {}, causeOf(errno)};
        if (n == 0)
            break;
        used += n;
    }
    content.truncate(used);
    return {Kind::content, std::move(content), {}};
}

std::optional<QString> FileSystem::replaceAtomically(const QString &path,
                                                     const QList<QByteArray> &parts, bool keepMode)
{
    const QByteArray target = QFile::encodeName(path);
    if (::access(target.constData(), W_OK) != 0 && errno != ENOENT)
        return causeOf(errno); // a read-only file stays as its owner made it
    struct stat existing = {};
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    QByteArray temporary;
    Descriptor fd(createTemporary(target, keepMode ? 0666 : S_IRUSR | S_IWUSR, temporary));
    if (fd.get() < 0)
        return causeOf(errno);
    const auto fail = [&](int error) {
        ::unlink(temporary.constData());
        return causeOf(error);
    };
    if (!keepMode && ::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)
        return fail(errno);
    if (keepMode && replacing && ::fchmod(fd.get(), existing.st_mode & 07777) != 0)
        return fail(errno);
    if (!writeAll(fd.get(), parts))
        return fail(errno);
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    if (fd.release() != 0)
        return fail(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(errno);
    // The rename itself survives a power loss only once the folder is synced.
    syncFolder(path);
    return std::nullopt;
}

FileSystem::DirectBuffer::DirectBuffer(qsizetype size)
{
    constexpr qsizetype huge = 2 * 1024 * 1024;
    const auto roundUp = [](qsizetype n, qsizetype to) { return (n + to - 1) / to * to; };
    const bool large = size >= huge;
    m_size = large ? roundUp(size, huge) : roundUp(std::max<qsizetype>(size, 1), alignment);
    // A huge page must start on a huge page's boundary: map more, keep the aligned part.
    const size_t mapped = size_t(m_size + (large ? huge : 0));
    void *map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    auto *start = static_cast<char *>(map);
    if (large) {
        auto *aligned =
            reinterpret_cast<char *>(roundUp(qsizetype(reinterpret_cast<quintptr>(start)), huge));
        if (aligned > start)
            ::munmap(start, size_t(aligned - start));
        const char *end = start + mapped;
        if (end > aligned + m_size)
            ::munmap(aligned + m_size, size_t(end - (aligned + m_size)));
        start = aligned;
        ::madvise(start, size_t(m_size), MADV_HUGEPAGE); // a hint: small pages still work
    }
    m_data = start;
}

FileSystem::DirectBuffer::~DirectBuffer()
{
    ::munmap(m_data, size_t(m_size));
}

FileSystem::RecycledFile::RecycledFile(QString path)
    : m_path(std::move(path)), m_target(QFile::encodeName(m_path))
{}

FileSystem::RecycledFile::~RecycledFile()
{
    releaseSpare();
}

void FileSystem::RecycledFile::releaseSpare()
{
    if (m_spare.isEmpty())
        return;
    // Only the file we swapped out: whatever else took the name meanwhile is left alone.
    struct stat info = {};
    if (::lstat(m_spare.constData(), &info) == 0 && quint64(info.st_dev) == m_spareDevice &&
        quint64(info.st_ino) == m_spareInode)
        ::unlink(m_spare.constData());
    m_spare.clear();
}

// The spare opened for overwriting, or -1 when it cannot be reused (it is then let go).
int FileSystem::RecycledFile::openSpare(qint64 &size)
{
    if (m_spare.isEmpty())
        return -1;
    Descriptor fd(::open(m_spare.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    struct stat info = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || quint64(info.st_dev) != m_spareDevice ||
        quint64(info.st_ino) != m_spareInode) {
        m_spare.clear(); // gone, or not ours any more (a start of Joltmate cleared it away)
        return -1;
    }
    // Another link (the user's copy of the old file) keeps its content; so does a reader that
    // opened the file before it was swapped out, which must not see it change under it. A
    // write lease is granted only while no one else has the file open, and holds off anyone
    // opening it until the write is done.
    bool usable = S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
    if (usable) {
        // A lease's break is signalled, by default with SIGIO, which ends the process: the
        // break is to wait for the lease's end, unsignalled (SIGURG is ignored unless handled).
        ::fcntl(fd.get(), F_SETSIG, SIGURG);
        usable = ::fcntl(fd.get(), F_SETLEASE, F_WRLCK) == 0;
        if (!usable && errno != EAGAIN && errno != EBUSY)
            m_leases = false; // a file system without leases: no way to tell, so no reuse
        if (usable)
            ::fcntl(fd.get(), F_SETOWN, 0);
    }
    if (usable && (info.st_mode & 07777) != (S_IRUSR | S_IWUSR))
        usable = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0;
    if (!usable) {
        fd.release();
        releaseSpare();
        return -1;
    }
    size = qint64(info.st_size);
    return fd.take();
}

std::optional<QString> FileSystem::RecycledFile::replace(QByteArrayView bytes)
{
    if (::access(m_target.constData(), W_OK) != 0 && errno != ENOENT)
        return causeOf(errno); // a read-only file stays as its owner made it
    struct stat existing = {};
    const bool replacing = ::stat(m_target.constData(), &existing) == 0;
    qint64 oldSize = 0;
    QByteArray temporary = m_spare;
    int raw = m_leases ? openSpare(oldSize) : -1;
    const bool recycled = raw >= 0;
    if (!recycled)
        raw = createTemporary(m_target, S_IRUSR | S_IWUSR, temporary);
    Descriptor fd(raw);
    if (fd.get() < 0)
        return causeOf(errno);
    m_spare.clear(); // being written: no spare until the swap gives us one
    const auto fail = [&](int error) {
        ::unlink(temporary.constData());
        return causeOf(error);
    };
    if (!recycled && ::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)
        return fail(errno);
    if (!writeFromStart(fd.get(), bytes, m_direct))
        return fail(errno);
    if (oldSize > bytes.size() && ::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        return fail(errno);
    if (::fdatasync(fd.get()) != 0)
        return fail(errno);
    if (fd.release() != 0) // which also ends the lease
        return fail(errno);
    // Swapped, the old file becomes the next write's spare; a file system that cannot swap
    // renames, as replaceAtomically() does.
    bool exchanged = false;
    // Only a file is swapped: a folder in its place fails the rename, as it always has.
    if (replacing && S_ISREG(existing.st_mode) && m_leases) {
        exchanged = ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, m_target.constData(),
                                RENAME_EXCHANGE) == 0;
        // EINVAL: no swapping here; ENOENT: the file went meanwhile. Both still rename.
        if (!exchanged && errno != EINVAL && errno != ENOENT)
            return fail(errno);
    }
    if (!exchanged && ::rename(temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    // Until the swap is on the disk, the old file may still be the file there after a power
    // loss: it is reused only once the folder is synced.
    const bool synced = syncFolder(m_path);
    if (exchanged) {
        struct stat old = {};
        if (synced && ::lstat(temporary.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
            m_spare = temporary;
            m_spareDevice = quint64(old.st_dev);
            m_spareInode = quint64(old.st_ino);
        } else {
            ::unlink(temporary.constData());
        }
    }
    return std::nullopt;
}

bool FileSystem::isLink(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool FileSystem::exists(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<QString> FileSystem::rename(const QString &from, const QString &to,
                                          bool *sourceMissing)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return std::nullopt;
    if (sourceMissing)
        *sourceMissing = errno == ENOENT;
    return causeOf(errno);
}

std::optional<QString> FileSystem::replaceUserFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno != ENOENT)
            return causeOf(errno);
        return replaceAtomically(path, {bytes}, true); // a new name
    }
    QString target = path;
    if (S_ISLNK(info.st_mode)) {
        // Through a link only to a regular file, which is replaced; the link stays.
        if (::stat(name.constData(), &info) != 0)
            return QCoreApplication::translate("JsonFile", "it is a link to nothing (%1)")
                .arg(causeOf(errno));
        target = QFileInfo(path).canonicalFilePath();
    }
    if (S_ISDIR(info.st_mode))
        return QCoreApplication::translate("JsonFile", "it is a folder");
    if (!S_ISREG(info.st_mode))
        return QCoreApplication::translate("JsonFile",
                                           "it is not a regular file but a device, FIFO or socket");
    return replaceAtomically(target, {bytes}, true);
}
