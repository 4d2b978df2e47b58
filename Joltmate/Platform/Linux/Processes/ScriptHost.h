#pragma once

#include <QDeadlineTimer>
#include <QJSValue>
#include <QObject>
#include <QString>

class QJSEngine;

// The functions a script can call: console.log/print into its result, run() for programs
// without a shell, dbus.session/dbus.system call(), readFile/writeFile for plain text.
// Lives in the script runner, on the thread that runs the engine.
class ScriptHost : public QObject {
    Q_OBJECT

public:
    // Blocking calls (run, D-Bus) give up at the deadline, the script's own timeout.
    ScriptHost(QJSEngine *engine, QDeadlineTimer deadline, qsizetype printLimit);

    // Where the host's own code says an error came from.
    static constexpr const char *hostFileName = "joltmate-host";

    // Makes this process the reaper of every orphan below it, so endDescendants() finds the
    // programs a script's program left running in the background. Call once, at start.
    static void adoptOrphans();
    // Kills every process below this one, whatever process group or session it moved to.
    static void endDescendants();

    // Defines the globals in the engine.
    void install();
    // What the script printed, one line per call; at most printLimit bytes are kept of it.
    QString printed() const { return m_printed; }
    // UTF-8 bytes printed but not kept.
    qint64 droppedBytes() const { return m_droppedBytes; }

    Q_INVOKABLE void print(const QString &line);
    Q_INVOKABLE QJSValue run(const QString &program, const QJSValue &arguments);
    Q_INVOKABLE QJSValue call(const QString &bus, const QString &service, const QString &path,
                              const QString &interface, const QString &method,
                              const QJSValue &arguments);
    Q_INVOKABLE QJSValue readFile(const QString &path);
    Q_INVOKABLE void writeFile(const QString &path, const QString &text);

private:
    int remainingMs() const;
    void throwError(const QString &message);

    QJSEngine *m_engine;
    QDeadlineTimer m_deadline;
    qsizetype m_printLimit;
    QString m_printed;
    qsizetype m_printedBytes = 0;
    qint64 m_droppedBytes = 0;
};
