#pragma once

#include <QString>

// An exclusive flock() on a file: held while this object lives, and released by the kernel
// when the process ends however it ends, so a crash leaves nothing stale behind.
class InstanceLockFile {
public:
    enum class State { Held, HeldElsewhere, Unavailable };

    explicit InstanceLockFile(const QString &path);
    ~InstanceLockFile();
    InstanceLockFile(const InstanceLockFile &) = delete;
    InstanceLockFile &operator=(const InstanceLockFile &) = delete;

    State state() const { return m_state; }
    // Why the lock is unavailable.
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
    QString m_error;
};
