/*
 * Sets up a Unix socket address where a client can connect but gets no reply. The constructor
 * prepares one of two variants, and the destructor tells them apart by what is live: an open m_fd
 * or a running m_daemon.
 */
#pragma once

#include <QProcess>
#include <QString>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A bus address that takes connections and never answers, in one of two ways: a socket
// whose backlog nobody reads, or a real dbus-daemon stopped with SIGSTOP.
class StuckBus {
public:
    enum class Kind { silentSocket, stoppedDaemon };

    StuckBus(Kind kind, const QString &path) : m_address("unix:path=" + path)
    {
        const QByteArray encoded = path.toLocal8Bit();
        ::unlink(encoded.constData());
        // The kernel completes connections into the listen backlog without an accept(), so clients
        // connect and then wait.
        if (kind == Kind::silentSocket) {
            m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
            if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
                ::listen(m_fd, 16) != 0)
                qFatal("cannot listen on %s", encoded.constData());
            return;
        }
        // --nofork keeps the daemon in the process that QProcess knows, so the signals reach it.
        // The printed address is awaited before SIGSTOP because it shows that the daemon has got
        // as far as setting up its socket.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {"--session", "--nofork", "--nopidfile", "--print-address=1",
                        "--address=" + m_address});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            qFatal("dbus-daemon did not start: install the Debian package dbus-daemon");
        ::kill(pid_t(m_daemon.processId()), SIGSTOP);
    }
    ~StuckBus()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // A stopped process does not act on SIGTERM until it is continued, so SIGCONT has to come
        // first.
        if (m_daemon.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_daemon.processId()), SIGCONT);
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }
    StuckBus(const StuckBus &) = delete;
    StuckBus &operator=(const StuckBus &) = delete;

    QString address() const { return m_address; }

private:
    QString m_address;
    int m_fd = -1;
    QProcess m_daemon;
};

Q_DECLARE_METATYPE(StuckBus::Kind)
