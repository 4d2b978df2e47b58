#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QFuture>
#include <QString>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The one way our code reaches the system and session buses. The first connect runs on a
// worker thread against a deadline: a bus that accepts and never answers (a stopped
// dbus-daemon, say) would otherwise block Qt's connect, and every later bus call with it,
// for minutes. Used from the main thread only.
class DBusBuses {
public:
    enum class Bus { system, session };

    struct Connection {
        // Empty when the bus cannot be reached; error says why.
        std::optional<QDBusConnection> bus;
        QString error;
    };

    static constexpr std::chrono::milliseconds connectTimeout{3000};

    explicit DBusBuses(std::chrono::milliseconds timeout = connectTimeout);

    // Qt's bus connections are per process, so the program shares one of these.
    static std::shared_ptr<DBusBuses> shared();

    // The bus once it answered. A success is kept; after a failure the next call tries
    // again. Callers that arrive during an attempt wait for that attempt, at most the
    // timeout, and never start a second one.
    QCoro::Task<Connection> connect(Bus bus);

    // Why the last attempt on bus failed; nothing while none has ended or the last answered.
    std::optional<QString> lastFailure(Bus bus) const;

    // Qt connects its own users of the session bus (the tray icon's StatusNotifier check,
    // the accessibility bridge) synchronously, on the main thread: a session bus that takes
    // connections and never answers would hold the program up for a minute. When our last
    // attempt found it so, this makes Qt's default session connection fail at once instead,
    // and says why; ours can still connect when the bus answers again. Call before anything
    // of Qt touches a bus (libdbus reads both addresses then), while no other thread reads
    // the environment.
    std::optional<QString> keepQtOffUnansweredSessionBus();

    // Where the bus is, as libdbus would look for it; empty with *error set when nowhere.
    static QString address(Bus bus, QString *error);

    // One socket of a bus address: a path, or a name in the abstract namespace; guid is the
    // server's id when the address gives one.
    struct UnixSocket {
        QByteArray name;
        bool abstract = false;
        QByteArray guid;
    };

    // The sockets of an address made only of unix:path= and unix:abstract= alternatives, in
    // the order to try them; nothing for any other address, which sd-bus then reaches.
    static std::optional<std::vector<UnixSocket>> unixSockets(const QString &address);

    // Empty when the bus at address let us in and answered Hello within timeout; else why not.
    static std::optional<QString> probe(const QString &address, std::chrono::milliseconds timeout);

private:
    std::chrono::milliseconds m_timeout;
    std::array<std::optional<QFuture<Connection>>, 2> m_attempts;
};
