#pragma once

#include "Platform/ProcessLauncher.h"

#include <sys/types.h>

class QSocketNotifier;

// A child started by PosixSpawnLauncher: its exit is watched through a pidfd, its two
// output pipes through socket notifiers, all on the thread that started it.
class SpawnedProcess : public ChildProcess {
    Q_OBJECT

public:
    // Takes ownership of the descriptors; the child leads its own process group.
    SpawnedProcess(pid_t pid, int pidFd, int outputFd, int errorFd, bool endGroupOnFailure,
                   int handOverFd = -1);
    // A child still running is killed with its group and reaped.
    ~SpawnedProcess() override;

    qint64 processId() const override { return m_pid; }
    bool isRunning() const override { return m_running; }
    int status() const override { return m_status; }
    void terminate() override;
    void kill() override;
    bool handOver(const QByteArray &bytes) override;

private:
    void signalGroup(int signal);
    // Reads until the pipe is empty; false once it reached end of file.
    bool drain(int &fd, QSocketNotifier *&notifier, bool isError);
    void onExited();

    pid_t m_pid;
    int m_pidFd;
    int m_outputFd;
    int m_errorFd;
    int m_handOverFd;
    QSocketNotifier *m_exitNotifier = nullptr;
    QSocketNotifier *m_outputNotifier = nullptr;
    QSocketNotifier *m_errorNotifier = nullptr;
    bool m_endGroupOnFailure;
    bool m_running = true;
    int m_status = -1;
};
