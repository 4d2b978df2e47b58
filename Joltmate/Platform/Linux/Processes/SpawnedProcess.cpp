#include "Platform/Linux/Processes/SpawnedProcess.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit code, or the signal's number for a child ended by a signal (SIGTERM gives 15).
int statusOf(const siginfo_t &info)
{
    return info.si_status;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

SpawnedProcess::SpawnedProcess(pid_t pid, int pidFd, int outputFd, int errorFd,
                               bool endGroupOnFailure, int handOverFd)
    : m_pid(pid), m_pidFd(pidFd), m_outputFd(outputFd), m_errorFd(errorFd),
      m_handOverFd(handOverFd), m_endGroupOnFailure(endGroupOnFailure)
{
    m_outputNotifier = new QSocketNotifier(m_outputFd, QSocketNotifier::Read, this);
    connect(m_outputNotifier, &QSocketNotifier::activated, this,
            [this] { drain(m_outputFd, m_outputNotifier, false); });
    m_errorNotifier = new QSocketNotifier(m_errorFd, QSocketNotifier::Read, this);
    connect(m_errorNotifier, &QSocketNotifier::activated, this,
            [this] { drain(m_errorFd, m_errorNotifier, true); });
    m_exitNotifier = new QSocketNotifier(m_pidFd, QSocketNotifier::Read, this);
    connect(m_exitNotifier, &QSocketNotifier::activated, this, &SpawnedProcess::onExited);
}

SpawnedProcess::~SpawnedProcess()
{
    if (m_running) {
        signalGroup(SIGKILL);
        siginfo_t info{};
        while (::waitid(P_PID, id_t(m_pid), &info, WEXITED) != 0 && errno == EINTR) {
        }
    }
    closeFd(m_outputFd);
    closeFd(m_errorFd);
    closeFd(m_handOverFd);
    closeFd(m_pidFd);
}

bool SpawnedProcess::handOver(const QByteArray &bytes)
{
    if (m_handOverFd < 0 || !m_running)
        return false;
    // The pidfd turns readable when the child ends: our event loop may not have seen it yet.
    pollfd ended{m_pidFd, POLLIN, 0};
    int polled;
    while ((polled = ::poll(&ended, 1, 0)) < 0 && errno == EINTR) {
    }
    bool sent = polled == 0;
    if (sent) {
        // A socket, not a pipe: a reader that has gone gives EPIPE, never SIGPIPE.
        ssize_t n;
        while ((n = ::send(m_handOverFd, bytes.constData(), size_t(bytes.size()),
                           MSG_NOSIGNAL | MSG_DONTWAIT)) < 0 &&
               errno == EINTR) {
        }
        sent = n == bytes.size();
    }
    closeFd(m_handOverFd);
    return sent;
}

void SpawnedProcess::terminate()
{
    signalGroup(SIGTERM);
}

void SpawnedProcess::kill()
{
    signalGroup(SIGKILL);
}

void SpawnedProcess::signalGroup(int signal)
{
    // Only while unreaped: the group's id is the child's pid, which is ours until then.
    if (m_running)
        ::kill(-m_pid, signal);
}

bool SpawnedProcess::drain(int &fd, QSocketNotifier *&notifier, bool isError)
{
    if (fd < 0)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const QByteArray chunk(buffer, n);
            if (isError)
                Q_EMIT standardError(chunk);
            else
                Q_EMIT standardOutput(chunk);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;
        // End of file, or an error that leaves nothing more to read. The notifier may be
        // the one whose signal runs this.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
        closeFd(fd);
        return false;
    }
}

void SpawnedProcess::onExited()
{
    siginfo_t info{};
    int result;
    // Looked at first and reaped after: until then the group's id is still ours.
    do {
        result = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result != 0 && errno == EINTR);
    if (result == 0 && info.si_pid == 0)
        return; // woken early: not yet ended
    if (result == 0 && m_endGroupOnFailure && (info.si_code != CLD_EXITED || info.si_status != 0))
        ::kill(-m_pid, SIGKILL);
    if (result == 0) {
        siginfo_t reaped{};
        while (::waitid(P_PID, id_t(m_pid), &reaped, WEXITED) != 0 && errno == EINTR) {
        }
    }
    m_exitNotifier->setEnabled(false);
    m_running = false;
    m_status = result == 0 ? statusOf(info) : -1;
    // What the child wrote before it ended is in the pipes now; a grandchild that keeps
    // them open does not hold the run up.
    drain(m_outputFd, m_outputNotifier, false);
    drain(m_errorFd, m_errorNotifier, true);
    for (QSocketNotifier **notifier : {&m_outputNotifier, &m_errorNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    closeFd(m_outputFd);
    closeFd(m_errorFd);
    closeFd(m_handOverFd);
    // Last: a receiver may delete this object.
    Q_EMIT finished(m_status);
}
