#include "Platform/Linux/Common/DBusBuses.h"

#include "Platform/Platform.h"

#include <QCoroFuture>
#include <QDBusError>
#include <QFile>
#include <QPromise>

#include <cstring>
#include <systemd/sd-bus.h>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char *sessionName = "com.joltmate.session";

QString errnoText(int negativeErrno)
{
    return QString::fromLocal8Bit(std::strerror(-negativeErrno));
}

// Authenticates and says Hello with sd-bus, which lets us bound the wait; Qt's own
// connect is tried only on a bus that has just answered. Empty when the bus answered.
std::optional<QString> probe(const QString &address, std::chrono::milliseconds timeout)
{
    const auto deadline = SteadyClock::now() + timeout;
    sd_bus *bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r < 0)
        return errnoText(r);
    const QByteArray encoded = address.toUtf8();
    r = sd_bus_set_address(bus, encoded.constData());
    if (r >= 0)
        r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0)
        r = sd_bus_start(bus);
    while (r >= 0 && sd_bus_is_ready(bus) <= 0) {
        r = sd_bus_process(bus, nullptr);
        if (r != 0)
            continue;
        const auto left = deadline - SteadyClock::now();
        if (left <= SteadyClock::duration::zero()) {
            sd_bus_close_unref(bus);
            return QStringLiteral("no answer from %1 within %2 s")
                .arg(address)
                .arg(double(timeout.count()) / 1000.0);
        }
        r = sd_bus_wait(
            bus,
            std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(left).count()));
    }
    sd_bus_close_unref(bus);
    if (r < 0)
        return QStringLiteral("cannot connect to %1: %2").arg(address, errnoText(r));
    return std::nullopt;
}

DBusBuses::Connection attempt(DBusBuses::Bus which, std::chrono::milliseconds timeout)
{
    QString error;
    const QString address = DBusBuses::address(which, &error);
    if (address.isEmpty())
        return {std::nullopt, error};
    if (const auto failure = probe(address, timeout))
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

QCoro::Task<DBusBuses::Connection> DBusBuses::connect(Bus bus)
{
    std::optional<QFuture<Connection>> &current = m_attempts[bus == Bus::system ? 0 : 1];
    if (!current || (current->isFinished() && !current->result().bus)) {
        QPromise<Connection> promise;
        current = promise.future();
        promise.start();
        // Detached: the attempt ends by itself within the timeout, and at exit there is
        // nothing of it worth waiting for.
        std::thread([promise = std::move(promise), bus, timeout = m_timeout]() mutable {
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
    if (!last || !last->isFinished() || last->result().bus)
        return std::nullopt;
    return last->result().error;
}

std::optional<QString> DBusBuses::keepQtOffUnansweredSessionBus()
{
    std::optional<QString> failure = lastFailure(Bus::session);
    if (!failure)
        return std::nullopt;
    // libdbus reads the address once per process, when Qt first connects: an address it
    // rejects at once makes that connect fail without waiting, and Qt keeps the failed
    // connection. Child processes get the address back.
    const bool wasSet = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    const bool connected = QDBusConnection::sessionBus().isConnected();
    if (wasSet)
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (connected)
        return std::nullopt;
    return failure;
}

std::optional<QString> Platform::keepQtOffUnansweredSessionBus()
{
    return DBusBuses::shared()->keepQtOffUnansweredSessionBus();
}
