#include "Core/JsonFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <vector>

Q_LOGGING_CATEGORY(lcJsonFile, "com.joltmate.JsonFile")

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

struct ReadOutcome {
    enum class Kind { missing, content, unreadable, directory } kind;
    QByteArray content;
    QString cause;
};

// Only regular files are read, and no more than maxFileSize of them: a FIFO would block,
// a device or a runaway file would never end.
ReadOutcome readRegularFile(const QString &path)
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
    const QString tooLarge =
        QStringLiteral("it is larger than %1 bytes").arg(JsonFile::maxFileSize);
    if (info.st_size > JsonFile::maxFileSize)
        return {Kind::unreadable, {}, tooLarge};
    QByteArray content;
    content.resize(qsizetype(info.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == content.size()) {
            if (content.size() > JsonFile::maxFileSize)
                return {Kind::unreadable, {}, tooLarge};
            content.resize(std::min<qsizetype>(content.size() * 2, JsonFile::maxFileSize + 1));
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

// Our temporaries are "<name>.joltmate-XXXXXX.tmp": a prefix and suffix of our own, so the
// clean-up at start never takes a file someone else put beside ours ("logs.json.backup").
const QString temporaryPrefix = QStringLiteral(".joltmate-");
const QString temporarySuffix = QStringLiteral(".tmp");

// Creates a new temporary beside target with the given mode (the umask applies). Returns
// its descriptor, or -1 with errno set.
int createTemporary(const QByteArray &target, mode_t mode, QByteArray &name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray random(6, '\0');
        for (char &c : random)
            c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        name = target + QFile::encodeName(temporaryPrefix) + random +
               QFile::encodeName(temporarySuffix);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes a temporary beside the file, syncs it and renames it over the file, so a reader
// or a crash sees the old file or the whole new one. keepMode: an existing file keeps its
// mode and a new one gets the umask's; otherwise the result is private (0600). Returns the
// cause of a failure.
std::optional<QString> replaceAtomically(const QString &path, const QList<QByteArray> &parts,
                                         bool keepMode = false)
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

bool isLink(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// "<name>.unreadable", then "<name>.unreadable.1", "<name>.unreadable.2", ...
QString asideName(const QString &path, int n)
{
    return n == 0 ? path + QStringLiteral(".unreadable")
                  : path + QStringLiteral(".unreadable.%1").arg(n);
}

} // namespace

JsonFile::JsonFile(QString path) : m_path(std::move(path)) {}

std::optional<QByteArray> JsonFile::read()
{
    ReadOutcome outcome = readRegularFile(m_path);
    m_unreadableCause.reset();
    if (outcome.kind == ReadOutcome::Kind::content)
        return std::move(outcome.content);
    // A folder is never replaced by a write, so nothing is at risk there.
    if (outcome.kind == ReadOutcome::Kind::unreadable)
        m_unreadableCause = outcome.cause;
    return std::nullopt;
}

void JsonFile::markUnreadable(QByteArray content)
{
    // An empty file holds nothing worth keeping.
    if (!content.trimmed().isEmpty())
        m_unreadable = std::move(content);
}

bool JsonFile::keepUnreadableAside()
{
    if (m_unreadableCause) {
        if (!moveAside())
            return false;
        m_unreadableCause.reset();
    }
    if (m_unreadable) {
        if (!keepCopyAside(*m_unreadable))
            return false;
        m_unreadable.reset();
    }
    return true;
}

bool JsonFile::keepCopyAside(const QByteArray &content)
{
    const QString name = QFileInfo(m_path).fileName();
    // A file that stays unreadable (read-only, say) must not gain a copy at every start.
    int n = 0;
    for (; exists(asideName(m_path, n)); ++n) {
        const ReadOutcome kept = readRegularFile(asideName(m_path, n));
        if (kept.kind == ReadOutcome::Kind::content && kept.content == content) {
            qCCritical(lcJsonFile).noquote()
                << name << "could not be read; its content is kept as" << asideName(m_path, n);
            return true;
        }
    }
    const QString target = asideName(m_path, n);
    if (const auto cause = replaceAtomically(target, {content})) {
        reportFailure(QStringLiteral("%1 could not be read and its content could not be kept "
                                     "aside (%2); it is left in place")
                          .arg(name, *cause));
        return false;
    }
    qCCritical(lcJsonFile).noquote()
        << name << "could not be read; its content is kept as" << target;
    return true;
}

bool JsonFile::moveAside()
{
    const QString name = QFileInfo(m_path).fileName();
    int n = 0;
    while (exists(asideName(m_path, n)))
        ++n;
    const QString target = asideName(m_path, n);
    // Moved, not copied: its content could not be read, or would never end.
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) !=
        0) {
        if (errno == ENOENT)
            return true; // gone meanwhile: nothing left to keep
        reportFailure(QStringLiteral("%1 could not be read (%2) nor moved aside (%3); it is left "
                                     "in place")
                          .arg(name, *m_unreadableCause, causeOf(errno)));
        return false;
    }
    qCCritical(lcJsonFile).noquote() << name << "could not be read (" + *m_unreadableCause + ");"
                                     << "it is kept as" << target;
    return true;
}

bool JsonFile::write(const QByteArray &bytes)
{
    return write(QList<QByteArray>{bytes});
}

bool JsonFile::write(const QList<QByteArray> &parts)
{
    // Never overwrite content we could not keep aside.
    if ((m_unreadable || m_unreadableCause) && !keepUnreadableAside())
        return false;
    // A link to a regular file elsewhere stays a link: its target is what gets replaced.
    QString target = m_path;
    if (isLink(m_path) && QFileInfo(m_path).isFile())
        target = QFileInfo(m_path).canonicalFilePath();
    if (const auto cause = replaceAtomically(target, parts)) {
        reportFailure(QStringLiteral("%1 could not be written (%2); the previous file is left as "
                                     "it was")
                          .arg(QFileInfo(m_path).fileName(), *cause));
        return false;
    }
    if (!m_lastFailure.isEmpty()) {
        qCInfo(lcJsonFile).noquote() << QFileInfo(m_path).fileName() << "is written again";
        m_lastFailure.clear();
    }
    return true;
}

void JsonFile::reportFailure(const QString &message)
{
    // A full disk fails every write the same way: say it once, not at every append.
    if (message == m_lastFailure)
        return;
    m_lastFailure = message;
    qCCritical(lcJsonFile).noquote() << message;
}

void JsonFile::removeStaleTemporaries() const
{
    const QFileInfo info(m_path);
    const QString prefix = info.fileName() + temporaryPrefix;
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + QStringLiteral("[A-Za-z0-9]{6}") +
        QRegularExpression::escape(temporarySuffix)));
    QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({prefix + QStringLiteral("*") + temporarySuffix},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &stale : names) {
        if (pattern.match(stale).hasMatch() && !isLink(folder.filePath(stale)) &&
            folder.remove(stale))
            qCDebug(lcJsonFile).noquote()
                << "Removed the stale temporary" << folder.filePath(stale);
    }
}

std::optional<QString> JsonFile::replaceUserFile(const QString &path, const QByteArray &bytes)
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

void JsonFile::createFolder(const QString &folder)
{
    const QString absolute = QDir(folder).absolutePath();
    if (QFileInfo(absolute).isDir())
        return;
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    // Errors are ignored here: the writes that follow report them with their cause.
    QDir().mkdir(absolute,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
