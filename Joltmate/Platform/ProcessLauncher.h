#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What to start: a program and its arguments, never a command line.
struct ChildProcessRequest {
    QString program;
    QStringList arguments;
    // Empty: the child inherits ours.
    QString workingDirectory;
    // Given: the child reads these bytes, then end of file. Not given: it inherits ours.
    std::optional<QByteArray> standardInput;
    // True: when the child ends by a signal or with a non-zero status, whatever else is left
    // in its process group is killed with it, before the group's id can be reused (the
    // script runner: the programs a script started must not outlive its crash).
    bool endGroupOnFailure = false;
};

// A running child in a process group of its own. Both output streams are read while it
// runs and handed out chunk by chunk; finished() comes after the last chunk.
class ChildProcess : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual qint64 processId() const = 0;
    virtual bool isRunning() const = 0;
    // Exit code, or the number of the signal that ended it; valid once finished.
    virtual int status() const = 0;
    // SIGTERM, then SIGKILL, to the child's whole process group while the child runs.
    virtual void terminate() = 0;
    virtual void kill() = 0;

Q_SIGNALS:
    void standardOutput(const QByteArray &chunk);
    void standardError(const QByteArray &chunk);
    void finished(int status);
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // The running child, or nullptr with the reason in *error.
    virtual std::unique_ptr<ChildProcess> start(const ChildProcessRequest &request,
                                                QString *error) = 0;
};
