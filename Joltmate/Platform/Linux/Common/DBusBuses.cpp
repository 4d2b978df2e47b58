/*
 * Finds out within a time limit whether a D-Bus bus answers, and lets QtDBus connect only after
 * that. connect() runs attempt() on a detached thread, which resolves the address, probes it and
 * then opens the Qt connection. The probe speaks the handshake by hand on plain unix sockets and
 * leaves other address forms to sd-bus. Each bus has one stored future, which concurrent callers
 * share and from which lastFailure() and keepQtOffUnansweredSessionBus() take their answer. That
 * slot is read and replaced without a lock, so these calls belong on one thread.
 */
#include "Platform/Linux/Common/DBusBuses.h"

#include "Platform/Platform.h"

#include <QCoroFuture>
#include <QDBusError>
#include <QFile>
#include <QPromise>

#include <QtEndian>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char *sessionName = "com.joltmate.session";

// Takes a negative errno, as sd-bus returns it; callers with a plain errno negate it first.
QString errnoText(int negativeErrno)
{
    return QString::fromLocal8Bit(std::strerror(-negativeErrno));
}

QString noAnswer(const QString &address, std::chrono::milliseconds timeout)
{
    return QStringLiteral("no answer from %1 within %2 s")
        .arg(address)
        .arg(double(timeout.count()) / 1000.0);
}

QString cannotConnect(const QString &address, const QString &why)
{
    return QStringLiteral("cannot connect to %1: %2").arg(address, why);
}

// Authenticates and says Hello with sd-bus, which lets us bound the wait; for the address
// forms the hand-written probe below does not speak.
std::optional<QString> sdBusProbe(const QString &address, std::chrono::milliseconds timeout)
{
    const auto deadline = SteadyClock::now() + timeout;
    sd_bus *bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r < 0)
        return errnoText(r);
    const QByteArray encoded = address.toUtf8();
    r = sd_bus_set_address(bus, encoded.constData());
    // As a bus client, sd-bus sends Hello itself and counts as ready only once that is answered.
    // The checks on r let the first error skip all later steps.
    if (r >= 0)
        r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0)
        r = sd_bus_start(bus);
    while (r >= 0 && sd_bus_is_ready(bus) <= 0) {
        r = sd_bus_process(bus, nullptr);
        // Positive means work was done and there may be more, so it processes again without
        // waiting. A negative result goes the same way and ends the loop at its condition.
        if (r != 0)
            continue;
        const auto left = deadline - SteadyClock::now();
        if (left <= SteadyClock::duration::zero()) {
            sd_bus_close_unref(bus);
            return noAnswer(address, timeout);
        }
        // The wait ends early when there is something to process, and otherwise no later than the
        // deadline, which is then checked above.
        r = sd_bus_wait(
            bus,
            std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(left).count()));
    }
    sd_bus_close_unref(bus);
    if (r < 0)
        return cannotConnect(address, errnoText(r));
    return std::nullopt;
}

// Owns one descriptor, so every early return of the handshake closes it. Copying is off because
// two owners would close the same number twice. A negative value, from a failed socket(), is left
// alone.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Why a step of the handshake failed: timedOut for the deadline, else a text for the log.
struct Failure {
    bool timedOut = false;
    QString why;
};

// Rounds up, so 0.3 ms left counts as 1 and 0 really means that the deadline has passed. The cap
// of 60 s keeps the value within an int; waitFor() simply polls again when more time is left.
int msLeft(SteadyClock::time_point deadline)
{
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? int(std::min<long long>(left, 60 * 1000)) : 0;
}

// Waits for events on fd until the deadline; a failure when it passed first.
std::optional<Failure> waitFor(int fd, short events, SteadyClock::time_point deadline)
{
    while (true) {
        const int left = msLeft(deadline);
        if (left == 0)
            return Failure{true, {}};
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, left);
        // Error and hang-up events count as well: the caller's next call on the socket reports
        // what happened.
        if (r > 0)
            return std::nullopt;
        if (r < 0 && errno != EINTR)
            return Failure{false, errnoText(-errno)};
    }
}

std::optional<Failure> connectUnix(int fd, const DBusBuses::UnixSocket &socket,
                                   SteadyClock::time_point deadline)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // An abstract name starts after a NUL byte, which the zeroed address already has in place.
    const qsizetype offset = socket.abstract ? 1 : 0;
    // A path needs room for its NUL; an abstract name has none.
    if (socket.name.size() + offset + (socket.abstract ? 0 : 1) >
        qsizetype(sizeof address.sun_path))
        return Failure{false, errnoText(-ENAMETOOLONG)};
    std::memcpy(address.sun_path + offset, socket.name.constData(), size_t(socket.name.size()));
    // The path /run/dbus/system_bus_socket has 27 bytes, so with the 2 bytes before sun_path and
    // the NUL the length is 30. For an abstract name the length must be exact, since each further
    // zero byte would be part of the name.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) +
                                  size_t(offset + socket.name.size()) + (socket.abstract ? 0 : 1));
    while (true) {
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0)
            return std::nullopt;
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            if (auto failure = waitFor(fd, POLLOUT, deadline))
                return failure;
            // Being writable only says that the connect has ended; SO_ERROR says whether it
            // succeeded.
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0)
                return Failure{false, errnoText(-error)};
            return std::nullopt;
        }
        // A full backlog: the server is not accepting; ask again until the deadline.
        if (errno == EAGAIN) {
            // No connect is pending in this case, so there is nothing to poll for: it sleeps up to
            // 10 ms and tries again.
            if (msLeft(deadline) == 0)
                return Failure{true, {}};
            ::poll(nullptr, 0, std::min(10, msLeft(deadline)));
            continue;
        }
        return Failure{false, errnoText(-errno)};
    }
}

std::optional<Failure> sendAll(int fd, const QByteArray &data, SteadyClock::time_point deadline)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        // A send may take only part of the data, hence the running offset. Without MSG_NOSIGNAL, a
        // bus that has closed the socket would raise SIGPIPE, which by default ends the process.
        const ssize_t n =
            ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return Failure{false, errnoText(-errno)};
        if (auto failure = waitFor(fd, POLLOUT, deadline))
            return failure;
    }
    return std::nullopt;
}

// Appends what the bus sends next to buffer.
std::optional<Failure> receiveMore(int fd, QByteArray &buffer, SteadyClock::time_point deadline)
{
    // Returns after the first chunk, however small; callers loop until the buffer holds what they
    // need.
    char chunk[4096];
    while (true) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, n);
            return std::nullopt;
        }
        // A reset is a close with our last words unread.
        if (n == 0 || errno == ECONNRESET)
            return Failure{false, QStringLiteral("the bus closed the connection")};
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return Failure{false, errnoText(-errno)};
        if (auto failure = waitFor(fd, POLLIN, deadline))
            return failure;
    }
}

// Padding is counted from the start of the array, so the array has to begin where the message
// begins.
void align(QByteArray &message, qsizetype to)
{
    while (message.size() % to != 0)
        message.append('\0');
}

void appendUint32(QByteArray &message, quint32 value)
{
    align(message, 4);
    const quint32 little = qToLittleEndian(value);
    message.append(reinterpret_cast<const char *>(&little), 4);
}

// One header field: its code, a one-character signature with length and NUL, then the value with
// its length and NUL. The NUL is not counted in the length. "Hello" takes 4 + 4 + 5 + 1 = 14
// bytes, and the next field starts at the following multiple of 8.
void appendStringField(QByteArray &message, char code, char type, const QByteArray &value)
{
    align(message, 8);
    message.append(code);
    message.append('\1');
    message.append(type);
    message.append('\0');
    appendUint32(message, quint32(value.size()));
    message.append(value);
    message.append('\0');
}

constexpr char methodCall = 1, methodReturn = 2, error = 3;
constexpr char replySerialField = 5;
// Four single bytes and three 32-bit numbers: body length, serial and the length of the header
// fields.
constexpr qsizetype fixedHeader = 16;
// Bounds both lengths a message announces, so a garbled number cannot make the reader buffer
// without end.
constexpr quint32 largestReply = 1024 * 1024;

// Hello to the bus, serial 1, with no body: the message every client sends first.
QByteArray helloMessage()
{
    QByteArray message("l", 1);
    message.append(methodCall);
    message.append('\0');     // flags
    message.append('\1');     // protocol version
    appendUint32(message, 0); // body length
    appendUint32(message, 1); // serial
    appendUint32(message, 0); // header fields' length, set below
    appendStringField(message, 1, 'o', "/org/freedesktop/DBus");
    appendStringField(message, 6, 's', "org.freedesktop.DBus");
    appendStringField(message, 2, 's', "org.freedesktop.DBus");
    appendStringField(message, 3, 's', "Hello");
    // Set before the last padding, which does not count as fields. Here the message has 126 bytes,
    // so the length is 110, and padding brings the whole to 128.
    const quint32 fields = qToLittleEndian(quint32(message.size() - fixedHeader));
    std::memcpy(message.data() + 12, &fields, 4);
    align(message, 8);
    return message;
}

quint32 readUint32(const QByteArray &message, qsizetype at, bool bigEndian)
{
    quint32 value;
    // Copied rather than cast, as the bytes need not be aligned in memory. The caller makes sure
    // that 4 bytes are there.
    std::memcpy(&value, message.constData() + at, 4);
    return bigEndian ? qFromBigEndian(value) : qFromLittleEndian(value);
}

// The reply serial of a complete message, when it has one; nothing when it is malformed.
std::optional<quint32> replySerial(const QByteArray &message, bool bigEndian, qsizetype fieldsEnd,
                                   bool *malformed)
{
    // Steps from field to field, reading only the lengths needed to skip them. The walk must land
    // exactly on fieldsEnd; stopping short or overshooting marks the message as malformed.
    qsizetype at = fixedHeader;
    while (at < fieldsEnd) {
        // Each field starts at a multiple of 8, counted from the start of the message.
        at = (at + 7) / 8 * 8;
        if (at + 4 > fieldsEnd || message[at + 1] != '\1' || message[at + 3] != '\0')
            break;
        const char code = message[at];
        const char type = message[at + 2];
        at += 4;
        if (type == 'u' || type == 's' || type == 'o') {
            at = (at + 3) / 4 * 4;
            if (at + 4 > fieldsEnd)
                break;
            const quint32 value = readUint32(message, at, bigEndian);
            at += 4;
            if (type == 'u') {
                if (code == replySerialField)
                    return value;
                continue;
            }
            // The text needs one more byte for its NUL: 5 bytes of text fit when 6 are left, but
            // not when 5 are. Comparing before adding also keeps a huge length from moving the
            // position.
            if (value >= quint32(fieldsEnd - at))
                break;
            at += qsizetype(value) + 1;
        } else if (type == 'g') {
            if (at >= fieldsEnd)
                break;
            // A signature has a one-byte length, its text and a NUL, so "s" takes 3 bytes. Running
            // past the end is caught by the check after the loop.
            at += qsizetype(quint8(message[at])) + 2;
        } else {
            break;
        }
    }
    *malformed = at != fieldsEnd;
    return std::nullopt;
}

// Reads messages until the reply to Hello; the bus may send others first.
std::optional<Failure> awaitHelloReply(int fd, QByteArray &buffer, SteadyClock::time_point deadline)
{
    const Failure garbled{false, QStringLiteral("the bus sent a malformed message")};
    while (true) {
        while (buffer.size() < fixedHeader)
            if (auto failure = receiveMore(fd, buffer, deadline))
                return failure;
        // The first byte gives the byte order of all numbers that follow, and the fourth is the
        // protocol version.
        if ((buffer[0] != 'l' && buffer[0] != 'B') || buffer[3] != '\1')
            return garbled;
        const bool bigEndian = buffer[0] == 'B';
        const quint32 bodyLength = readUint32(buffer, 4, bigEndian);
        const quint32 fieldsLength = readUint32(buffer, 12, bigEndian);
        if (bodyLength > largestReply || fieldsLength > largestReply)
            return garbled;
        const qsizetype fieldsEnd = fixedHeader + qsizetype(fieldsLength);
        // The body starts at the next multiple of 8 after the fields: with 61 bytes of fields and
        // 10 of body, 77 is rounded up to 80 and the total is 90.
        const qsizetype total = (fieldsEnd + 7) / 8 * 8 + qsizetype(bodyLength);
        while (buffer.size() < total)
            if (auto failure = receiveMore(fd, buffer, deadline))
                return failure;
        const char type = buffer[1];
        bool malformed = false;
        const std::optional<quint32> serial = replySerial(buffer, bigEndian, fieldsEnd, &malformed);
        if (malformed)
            return garbled;
        // Our Hello had serial 1, so only a message that names this serial is its answer.
        if (serial == 1u && type == methodReturn)
            return std::nullopt;
        if (serial == 1u && type == error)
            return Failure{false, QStringLiteral("the bus refused Hello")};
        // Drops just this message. Bytes already received of the next one move to index 0, from
        // where its alignment is counted.
        buffer.remove(0, total);
    }
}

// The handshake on one socket: the credentials byte, AUTH EXTERNAL with our uid, BEGIN, and
// Hello, which the bus answers only once it takes us.
std::optional<Failure> handshake(const DBusBuses::UnixSocket &socket,
                                 SteadyClock::time_point deadline)
{
    // Non-blocking, so that connecting, sending and receiving all come back to waitFor() and its
    // deadline.
    const Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0)
        return Failure{false, errnoText(-errno)};
    if (auto failure = connectUnix(fd.get(), socket, deadline))
        return failure;
    // The literal starts with the NUL credentials byte, so its length of 15 must be given. The uid
    // is sent as the hex of its decimal digits: 1000 becomes 31303030.
    const QByteArray auth = QByteArray("\0AUTH EXTERNAL ", 15) +
                            QByteArray::number(::getuid()).toHex() + QByteArray("\r\n");
    if (auto failure = sendAll(fd.get(), auth, deadline))
        return failure;
    QByteArray buffer;
    qsizetype lineEnd;
    while ((lineEnd = buffer.indexOf("\r\n")) < 0) {
        if (buffer.size() > 512)
            return Failure{false, QStringLiteral("the bus answered AUTH with a line too long")};
        if (auto failure = receiveMore(fd.get(), buffer, deadline))
            return failure;
    }
    const QByteArray line = buffer.left(lineEnd);
    if (line.startsWith("REJECTED"))
        return Failure{false, QStringLiteral("the bus rejected our credentials")};
    if (!line.startsWith("OK "))
        return Failure{false, QStringLiteral("the bus answered AUTH with \"%1\"")
                                  .arg(QString::fromLatin1(line.left(80)))};
    // The text after "OK " is the server's guid. It is compared only when the address gives one,
    // and regardless of case.
    if (!socket.guid.isEmpty() && line.mid(3).toLower() != socket.guid.toLower())
        return Failure{false, QStringLiteral("the bus is not the one the address names")};
    // Whatever followed the line stays in the buffer for awaitHelloReply(). BEGIN has no answer,
    // so Hello can go out together with it.
    buffer.remove(0, lineEnd + 2);
    if (auto failure = sendAll(fd.get(), QByteArray("BEGIN\r\n") + helloMessage(), deadline))
        return failure;
    return awaitHelloReply(fd.get(), buffer, deadline);
}

// Empty when the bus answered. The unix sockets sessions use are probed by hand, which
// keeps sd-bus's code out of our memory; every other form goes to sd-bus.
std::optional<QString> probeBus(const QString &address, std::chrono::milliseconds timeout)
{
    const std::optional<std::vector<DBusBuses::UnixSocket>> sockets =
        DBusBuses::unixSockets(address);
    if (!sockets)
        return sdBusProbe(address, timeout);
    // All sockets of the address share this one deadline, so after a timeout there is no time left
    // to try the next.
    const auto deadline = SteadyClock::now() + timeout;
    std::optional<Failure> failure;
    // In order, as libdbus does: the first that lets us in is the bus.
    for (const DBusBuses::UnixSocket &socket : *sockets) {
        failure = handshake(socket, deadline);
        if (!failure)
            return std::nullopt;
        if (failure->timedOut)
            break;
    }
    // A failure is set here, because unixSockets() never returns an empty list.
    if (failure->timedOut)
        return noAnswer(address, timeout);
    return cannotConnect(address, failure->why);
}

// Runs on the detached thread. The probe uses a socket of its own and closes it; Qt then opens
// another one to the same bus.
DBusBuses::Connection attempt(DBusBuses::Bus which, std::chrono::milliseconds timeout)
{
    QString error;
    const QString address = DBusBuses::address(which, &error);
    if (address.isEmpty())
        return {std::nullopt, error};
    if (const auto failure = probeBus(address, timeout))
        return {std::nullopt, *failure};
    if (which == DBusBuses::Bus::system) {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return {std::nullopt, bus.lastError().message()};
        return {bus, QString()};
    }
    // A session connection of our own, to the address just probed: Qt's default one may
    // have been kept off a bus that did not answer at start (keepQtOffUnansweredSessionBus),
    // and it would stay failed even once the bus answers again.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QString::fromLatin1(sessionName));
    if (!bus.isConnected()) {
        // The name must be released, or the next attempt would get this failed connection back
        // under it. The message is read before that.
        const QString message = bus.lastError().message();
        QDBusConnection::disconnectFromBus(QString::fromLatin1(sessionName));
        return {std::nullopt, message};
    }
    return {bus, QString()};
}

} // namespace

DBusBuses::DBusBuses(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

std::shared_ptr<DBusBuses> DBusBuses::shared()
{
    static const auto buses = std::make_shared<DBusBuses>();
    return buses;
}

// The environment wins over the default places. An empty result occurs only for the session bus,
// and only then is the error text set.
QString DBusBuses::address(Bus bus, QString *error)
{
    if (bus == Bus::system) {
        const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        return address.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket")
                                 : address;
    }
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFile::exists(runtime + QStringLiteral("/bus")))
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    // libdbus would autolaunch a bus of its own here, which nobody else would see.
    *error = QStringLiteral("no session bus: DBUS_SESSION_BUS_ADDRESS is not set");
    return {};
}

// Returning nothing means that the address has a form not handled here, not that it is invalid;
// probeBus() then hands the whole address to sd-bus. One such alternative is enough. For
// "unix:path=/a;unix:abstract=b" the result is two sockets in that order, the second marked
// abstract.
std::optional<std::vector<DBusBuses::UnixSocket>> DBusBuses::unixSockets(const QString &address)
{
    std::vector<UnixSocket> sockets;
    for (const QString &alternative : address.split(u';', Qt::SkipEmptyParts)) {
        if (!alternative.startsWith(QLatin1String("unix:")))
            return std::nullopt;
        UnixSocket socket;
        bool named = false;
        for (const QString &pair : alternative.mid(5).split(u',', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals <= 0)
                return std::nullopt;
            const QString key = pair.left(equals);
            const QString escaped = pair.mid(equals + 1);
            // Values escape bytes as %XX; anything else bare must be printable ASCII.
            QByteArray value;
            for (qsizetype i = 0; i < escaped.size(); ++i) {
                const QChar c = escaped[i];
                if (c == u'%') {
                    bool ok = false;
                    const int byte = escaped.mid(i + 1, 2).toInt(&ok, 16);
                    // "%2f" gives a slash, while a lone "%2" at the end is refused by the size
                    // check.
                    if (!ok || escaped.mid(i + 1, 2).size() != 2)
                        return std::nullopt;
                    value.append(char(byte));
                    i += 2;
                } else if (c.unicode() > 0x20 && c.unicode() < 0x7f) {
                    value.append(char(c.unicode()));
                } else {
                    return std::nullopt;
                }
            }
            // Exactly one path or abstract name is accepted per alternative. A second name, an
            // empty one, one with a NUL, a repeated guid or an unknown key gives up on the whole
            // address.
            if ((key == QLatin1String("path") || key == QLatin1String("abstract")) && !named &&
                !value.isEmpty() && !value.contains('\0')) {
                socket.name = value;
                socket.abstract = key == QLatin1String("abstract");
                named = true;
            } else if (key == QLatin1String("guid") && socket.guid.isEmpty()) {
                socket.guid = value;
            } else {
                return std::nullopt;
            }
        }
        if (!named)
            return std::nullopt;
        sockets.push_back(std::move(socket));
    }
    // Reached with an empty address or one of semicolons only.
    if (sockets.empty())
        return std::nullopt;
    return sockets;
}

std::optional<QString> DBusBuses::probe(const QString &address, std::chrono::milliseconds timeout)
{
    return probeBus(address, timeout);
}

QCoro::Task<DBusBuses::Connection> DBusBuses::connect(Bus bus)
{
    std::optional<QFuture<Connection>> &current = m_attempts[bus == Bus::system ? 0 : 1];
    // A running attempt is joined and a successful one is reused; only a finished failure makes
    // room for a new attempt. The result is asked for only when finished, as it would block
    // otherwise.
    if (!current || (current->isFinished() && !current->result().bus)) {
        QPromise<Connection> promise;
        current = promise.future();
        promise.start();
        // Detached: the attempt ends by itself within the timeout, and at exit there is
        // nothing of it worth waiting for.
        std::thread([promise = std::move(promise), bus, timeout = m_timeout]() mutable {
            // The thread works on its captured copies and never on this object, so it may outlive
            // it. The result is added before finishing, which is what wakes the waiting callers.
            promise.addResult(attempt(bus, timeout));
            promise.finish();
        }).detach();
    }
    // A copy: the slot may be replaced by a later attempt while this one waits.
    QFuture<Connection> pending = *current;
    co_return co_await pending;
}

std::optional<QString> DBusBuses::lastFailure(Bus bus) const
{
    const std::optional<QFuture<Connection>> &last = m_attempts[bus == Bus::system ? 0 : 1];
    // Nothing is returned in three cases: no attempt was made, one is still running, or the last
    // one connected.
    if (!last || !last->isFinished() || last->result().bus)
        return std::nullopt;
    return last->result().error;
}

std::optional<QString> DBusBuses::keepQtOffUnansweredSessionBus()
{
    std::optional<QString> failure = lastFailure(Bus::session);
    // Acts only after an attempt on the session bus has ended in failure; without one, Qt and the
    // environment are left alone.
    if (!failure)
        return std::nullopt;
    // libdbus reads the address once per process, when Qt first connects: an address it
    // rejects at once makes that connect fail without waiting, and Qt keeps the failed
    // connection. Child processes get the address back.
    const bool wasSet = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    const bool connected = QDBusConnection::sessionBus().isConnected();
    // A variable that was set but empty is put back as empty, and one that was not set is removed
    // again.
    if (wasSet)
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The replaced address cannot yield a connection, so a connected bus means that Qt had
    // connected before this call.
    if (connected)
        return std::nullopt;
    return failure;
}

// Judges by the attempts made through the shared instance; those of other DBusBuses objects do not
// count.
std::optional<QString> Platform::keepQtOffUnansweredSessionBus()
{
    return DBusBuses::shared()->keepQtOffUnansweredSessionBus();
}
