#include "Platform/Linux/Screenshots/PngFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes bytes to a temporary file beside path, syncs it and renames it over path; empty
// on success, else the system's reason. Plain system calls, because Qt 6.4's QSaveFile
// reports a short write on a full disk as success and names no cause.
std::optional<QString> replaceWhole(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    int error = 0;
    // mkstemp makes the file private; a picture on the Desktop is as readable as others.
    if (fchmod(fd, 0644) != 0)
        error = errno;
    for (qsizetype done = 0; !error && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += n;
    }
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        unlink(temporary.constData());
        return QString::fromLocal8Bit(std::strerror(error));
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> PngFile::write(const QImage &image, const QString &path)
{
    // Encoded in memory first, so the encoder never meets a failing device.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
    if (std::optional<QString> cause = replaceWhole(path, png))
        return QStringLiteral("cannot write %1: %2").arg(path, *cause);
    return std::nullopt;
}
