#include "Platform/Linux/Session/InstanceLockFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLockFile::InstanceLockFile(const QString &path)
{
    if (path.isEmpty()) {
        m_error = QStringLiteral("no runtime folder");
        return;
    }
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
    if (m_fd < 0) {
        m_error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Held;
        return;
    }
    const int error = errno;
    m_state = error == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    m_error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    ::close(m_fd);
    m_fd = -1;
}

InstanceLockFile::~InstanceLockFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
