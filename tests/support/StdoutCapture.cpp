/*
 * Points the standard output descriptor at a uniquely named temporary file, so stdio output and
 * direct writes both land there, and restores the saved descriptor at the end.
 */
#include "support/StdoutCapture.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

StdoutCapture::StdoutCapture()
    : m_path(QDir::temp().filePath(
          QStringLiteral("stdout-%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128))))
{
    // Text buffered before the capture must leave now, or it would land in the file.
    std::fflush(stdout);
    m_savedFd = ::dup(STDOUT_FILENO);
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
}

StdoutCapture::~StdoutCapture()
{
    std::fflush(stdout);
    ::dup2(m_savedFd, STDOUT_FILENO);
    ::close(m_savedFd);
    QFile::remove(m_path);
}

QString StdoutCapture::text()
{
    std::fflush(stdout);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
