#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// One connection to sway's IPC socket (the i3 protocol: "i3-ipc", a 32-bit payload length
// and a 32-bit message type in the host's byte order, then the JSON payload). Requests are
// answered in order and this connection subscribes to no events, so each request blocks
// only until its own reply. Used from the main thread only.
class SwayIpc {
public:
    enum class MessageType : uint32_t {
        runCommand = 0,
        getWorkspaces = 1,
        getTree = 4,
        getVersion = 7,
    };

    // How long one reply may take; sway answers in well under a millisecond.
    static constexpr std::chrono::milliseconds replyTimeout{2000};

    // The socket named by SWAYSOCK, or nullptr with *error set when it is unset or does
    // not answer the protocol.
    static std::shared_ptr<SwayIpc> connect(QString *error);
    static std::shared_ptr<SwayIpc> connectTo(const QString &socketPath, QString *error);
    ~SwayIpc();
    SwayIpc(const SwayIpc &) = delete;
    SwayIpc &operator=(const SwayIpc &) = delete;

    // The reply's JSON, or nullopt with *error set; a failed exchange breaks the connection.
    std::optional<QJsonDocument> request(MessageType type, const QByteArray &payload,
                                         QString *error);
    // Runs the commands as one list (sway goes on after a failing one). One entry per
    // command: empty when it succeeded, else why not.
    QStringList run(const QStringList &commands);
    // The same for one command: empty on success, else the error.
    std::optional<QString> command(const QString &command);

    bool isBroken() const { return m_fd < 0; }
    QString socketPath() const { return m_path; }
    // "sway 1.7" as the compositor names itself.
    QString compositorName() const { return m_compositor; }
    int roundTrips() const { return m_roundTrips; }

    // A name (a workspace's, an output's) as one quoted command argument, so that it can
    // neither end early nor add a command. sway strips the quotes but keeps backslashes as
    // they are, so the quote is one the name does not hold; nullopt when no quoting can
    // carry the name (it holds both quotes, or ends in a backslash that would escape the
    // closing one).
    static std::optional<QString> quoted(const QString &name);

private:
    SwayIpc(int fd, QString path);
    bool writeAll(const QByteArray &data, QString *error);
    bool readExactly(char *data, size_t size, QString *error);
    void breakConnection();

    int m_fd = -1;
    QString m_path;
    QString m_compositor;
    int m_roundTrips = 0;
};
