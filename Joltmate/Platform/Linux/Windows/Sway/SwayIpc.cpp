#include "Platform/Linux/Windows/Sway/SwayIpc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr size_t headerSize = sizeof magic + 2 * sizeof(uint32_t);
// Replies larger than this are not sway's: a tree of thousands of windows is a few MiB.
constexpr uint32_t maximumPayload = 64u << 20;
// Events carry the high bit in their type; a connection without subscriptions gets none,
// but a stray one must not be taken for a reply.
constexpr uint32_t eventBit = 0x80000000u;

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(left.count()));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

SwayIpc::SwayIpc(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

SwayIpc::~SwayIpc()
{
    breakConnection();
}

void SwayIpc::breakConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::shared_ptr<SwayIpc> SwayIpc::connect(QString *error)
{
    const QString path = qEnvironmentVariable("SWAYSOCK");
    if (path.isEmpty()) {
        *error = QStringLiteral("SWAYSOCK is not set");
        return nullptr;
    }
    return connectTo(path, error);
}

std::shared_ptr<SwayIpc> SwayIpc::connectTo(const QString &socketPath, QString *error)
{
    const QByteArray path = socketPath.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path)) {
        *error = QStringLiteral("the sway socket path %1 is too long").arg(socketPath);
        return nullptr;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        *error = QStringLiteral("cannot connect to the sway socket %1: %2")
                     .arg(socketPath, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<SwayIpc> ipc(new SwayIpc(fd, socketPath));
    // Answering GET_VERSION is what tells sway (or i3's protocol) from any other socket.
    const std::optional<QJsonDocument> version =
        ipc->request(MessageType::getVersion, QByteArray(), error);
    if (!version) {
        *error =
            QStringLiteral("%1 does not answer the sway IPC protocol: %2").arg(socketPath, *error);
        return nullptr;
    }
    const QString human = version->object().value(QLatin1String("human_readable")).toString();
    ipc->m_compositor = QStringLiteral("sway %1").arg(human.section(QLatin1Char(' '), 0, 0));
    return ipc;
}

bool SwayIpc::writeAll(const QByteArray &data, QString *error)
{
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout;
    qsizetype done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL: a compositor that went away is an error, not a SIGPIPE.
        const ssize_t n =
            ::send(m_fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLOUT, deadline))
            continue;
        *error = QStringLiteral("cannot write to the sway socket: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool SwayIpc::readExactly(char *data, size_t size, QString *error)
{
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout;
    size_t done = 0;
    while (done < size) {
        if (!waitFor(m_fd, POLLIN, deadline)) {
            *error = QStringLiteral("sway did not answer within %1 ms")
                         .arg(qint64(replyTimeout.count()));
            return false;
        }
        const ssize_t n = ::recv(m_fd, data + done, size - done, 0);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        *error = n == 0 ? QStringLiteral("sway closed the IPC connection")
                        : QStringLiteral("cannot read from the sway socket: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

std::optional<QJsonDocument> SwayIpc::request(MessageType type, const QByteArray &payload,
                                              QString *error)
{
    if (m_fd < 0) {
        *error = QStringLiteral("the connection to sway was lost");
        return std::nullopt;
    }
    QByteArray message(magic, sizeof magic);
    const auto length = uint32_t(payload.size());
    const auto code = uint32_t(type);
    message.append(reinterpret_cast<const char *>(&length), sizeof length);
    message.append(reinterpret_cast<const char *>(&code), sizeof code);
    message.append(payload);
    ++m_roundTrips;
    if (!writeAll(message, error)) {
        breakConnection();
        return std::nullopt;
    }
    for (;;) {
        char header[headerSize];
        if (!readExactly(header, headerSize, error)) {
            breakConnection();
            return std::nullopt;
        }
        uint32_t replyLength = 0;
        uint32_t replyType = 0;
        std::memcpy(&replyLength, header + sizeof magic, sizeof replyLength);
        std::memcpy(&replyType, header + sizeof magic + sizeof replyLength, sizeof replyType);
        if (std::memcmp(header, magic, sizeof magic) != 0 || replyLength > maximumPayload) {
            *error = QStringLiteral("the reply is not an i3-ipc message");
            breakConnection();
            return std::nullopt;
        }
        QByteArray body(qsizetype(replyLength), Qt::Uninitialized);
        if (!readExactly(body.data(), replyLength, error)) {
            breakConnection();
            return std::nullopt;
        }
        if (replyType & eventBit)
            continue;
        if (replyType != code) {
            *error =
                QStringLiteral("sway answered message %1 with type %2").arg(code).arg(replyType);
            breakConnection();
            return std::nullopt;
        }
        QJsonParseError parse{};
        QJsonDocument json = QJsonDocument::fromJson(body, &parse);
        if (parse.error != QJsonParseError::NoError) {
            *error = QStringLiteral("sway's reply is not JSON: %1").arg(parse.errorString());
            return std::nullopt;
        }
        return json;
    }
}

QStringList SwayIpc::run(const QStringList &commands)
{
    QString error;
    const std::optional<QJsonDocument> reply =
        request(MessageType::runCommand, commands.join(QStringLiteral("; ")).toUtf8(), &error);
    QStringList results;
    const QJsonArray answers = reply ? reply->array() : QJsonArray();
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (!reply) {
            results << error;
            continue;
        }
        if (i >= answers.size()) {
            results << QStringLiteral("not carried out");
            continue;
        }
        const QJsonObject r = answers.at(i).toObject();
        results << (r.value(QLatin1String("success")).toBool()
                        ? QString()
                        : r.value(QLatin1String("error")).toString(QStringLiteral("failed")));
    }
    return results;
}

std::optional<QString> SwayIpc::command(const QString &command)
{
    const QString result = run(QStringList{command}).value(0);
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QString> SwayIpc::quoted(const QString &name)
{
    if (name.endsWith(QLatin1Char('\\')))
        return std::nullopt;
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')})
        if (!name.contains(quote))
            return quote + name + quote;
    return std::nullopt;
}
