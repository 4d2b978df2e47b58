#include "Platform/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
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
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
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
