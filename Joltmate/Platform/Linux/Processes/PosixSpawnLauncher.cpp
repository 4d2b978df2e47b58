#include "Platform/Linux/Processes/PosixSpawnLauncher.h"
#include "Platform/Linux/Common/OwnVariables.h"

#include "Platform/Linux/Processes/SpawnedProcess.h"
#include "Platform/Platform.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Closes what it holds unless released.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// A pipe whose read end is ours (non-blocking) and whose write end goes to the child.
bool makePipe(Fd &readEnd, Fd &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) == 0;
}

// The bytes in an unlinked in-memory file, read from its start.
int inputFile(const QByteArray &bytes)
{
    Fd fd(::memfd_create("joltmate-input", MFD_CLOEXEC));
    if (fd.get() < 0)
        return -1;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        written += n;
    }
    if (::lseek(fd.get(), 0, SEEK_SET) != 0)
        return -1;
    return fd.release();
}

QString failure(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(error)));
}

// Our environment without the variables we set for ourselves, with PWD naming the child's working
// directory when it has one of its own, as a shell's cd would leave it. A shell given a PWD that
// does not match its working directory works the path out again at start, walking up the tree: zsh
// takes a few tenths of a millisecond for that.
class ChildEnvironment {
public:
    ChildEnvironment(const QByteArray &directory, int handOverFd)
    {
        if (handOverFd >= 0)
            m_handOver =
                QByteArrayLiteral("JOLTMATE_HANDOVER_FD=") + QByteArray::number(handOverFd);
        if (!directory.isEmpty())
            m_pwd = "PWD=" + QFile::encodeName(QDir::cleanPath(
                                 QDir::current().absoluteFilePath(QFile::decodeName(directory))));
        for (char **variable = environ; *variable; ++variable)
            if ((m_pwd.isEmpty() || std::strncmp(*variable, "PWD=", 4) != 0) &&
                !OwnVariables::isOwn(*variable))
                m_pointers.push_back(*variable);
        if (!m_pwd.isEmpty())
            m_pointers.push_back(m_pwd.data());
        if (!m_handOver.isEmpty())
            m_pointers.push_back(m_handOver.data());
        m_pointers.push_back(nullptr);
    }
    char **get() { return m_pointers.data(); }

private:
    QByteArray m_pwd;
    QByteArray m_handOver;
    std::vector<char *> m_pointers;
};

// Frees the spawn descriptions however start() leaves.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

std::unique_ptr<ChildProcess> PosixSpawnLauncher::start(const ChildProcessRequest &request,
                                                        QString *error)
{
    const auto fail = [error](QString message) -> std::unique_ptr<ChildProcess> {
        if (error)
            *error = std::move(message);
        return nullptr;
    };
    Fd outputRead, outputWrite, errorRead, errorWrite, input, handOverOurs, handOverTheirs;
    if (!makePipe(outputRead, outputWrite) || !makePipe(errorRead, errorWrite))
        return fail(failure("cannot create a pipe", errno));
    if (request.handOverChannel) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return fail(failure("cannot create a socket pair", errno));
        handOverOurs.reset(ends[0]);
        handOverTheirs.reset(ends[1]);
        // Only we write; the child only reads.
        ::shutdown(ends[0], SHUT_RD);
    }
    if (request.standardInput) {
        input.reset(inputFile(*request.standardInput));
        if (input.get() < 0)
            return fail(failure("cannot create the child's input", errno));
    }

    SpawnSetup setup;
    if (input.get() >= 0)
        posix_spawn_file_actions_adddup2(&setup.actions, input.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, outputWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, errorWrite.get(), STDERR_FILENO);
    // The socket keeps its number in the child, cleared of close-on-exec: a number open
    // here is none the child would otherwise inherit, so no inherited descriptor is lost.
    if (handOverTheirs.get() >= 0)
        posix_spawn_file_actions_adddup2(&setup.actions, handOverTheirs.get(),
                                         handOverTheirs.get());
    const QByteArray directory = QFile::encodeName(request.workingDirectory);
    if (!directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, directory.constData());

    // Its own process group, so a timeout reaches what the child started too; signals
    // start unblocked and at their defaults whatever this process does with them.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                    POSIX_SPAWN_SETSIGDEF);

    const QByteArray program = QFile::encodeName(request.program);
    std::vector<QByteArray> encoded{program};
    for (const QString &argument : request.arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    ChildEnvironment environment(directory, handOverTheirs.get());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes,
                                    argv.data(), environment.get());
    if (spawned != 0) {
        // glibc reports a failed chdir the same way as a failed exec: name both.
        if (!directory.isEmpty() && ::access(directory.constData(), X_OK) != 0)
            return fail(QStringLiteral("cannot start %1 in %2: %3")
                            .arg(request.program, request.workingDirectory,
                                 QString::fromLocal8Bit(strerror(spawned))));
        return fail(QStringLiteral("cannot start %1: %2")
                        .arg(request.program, QString::fromLocal8Bit(strerror(spawned))));
    }

    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0) {
        const int cause = errno;
        ::kill(-pid, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PID, id_t(pid), &info, WEXITED);
        return fail(failure("cannot watch the child (pidfd_open, Linux 5.3 or later)", cause));
    }
    // The write ends close here, with the Fd objects: the child holds its own copies.
    return std::make_unique<SpawnedProcess>(pid, pidFd, outputRead.release(), errorRead.release(),
                                            request.endGroupOnFailure, handOverOurs.release());
}

std::shared_ptr<ProcessLauncher> Platform::createProcessLauncher()
{
    return std::make_shared<PosixSpawnLauncher>();
}
