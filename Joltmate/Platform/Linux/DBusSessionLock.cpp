#include "Platform/Linux/DBusSessionLock.h"

#include "Platform/Linux/DBusBuses.h"
#include "Platform/Platform.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace {

constexpr int callTimeoutMs = 5000;

// Empty on success, else "<service>: <D-Bus error name>: <message>".
QCoro::Task<std::optional<QString>> callLock(DBusBuses::Connection connection, QString service,
                                             QString path, QString interface)
{
    if (!connection.bus)
        co_return QStringLiteral("%1: %2").arg(service, connection.error);
    QDBusConnection bus = *connection.bus;
    const QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Lock"));
    QDBusPendingCall call = bus.asyncCall(message, callTimeoutMs);
    co_await call;
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ErrorMessage)
        co_return std::nullopt;
    co_return QStringLiteral("%1: %2: %3").arg(service, reply.errorName(), reply.errorMessage());
}

} // namespace

DBusSessionLock::DBusSessionLock(std::shared_ptr<DBusBuses> buses) : m_buses(std::move(buses)) {}

QCoro::Task<std::optional<QString>> DBusSessionLock::lock()
{
    const std::optional<QString> login = co_await callLock(
        co_await m_buses->connect(DBusBuses::Bus::system), QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.login1.Session"));
    if (!login)
        co_return std::nullopt;
    const std::optional<QString> saver =
        co_await callLock(co_await m_buses->connect(DBusBuses::Bus::session),
                          QStringLiteral("org.freedesktop.ScreenSaver"),
                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                          QStringLiteral("org.freedesktop.ScreenSaver"));
    if (!saver)
        co_return std::nullopt;
    co_return *login + QStringLiteral("; ") + *saver;
}

std::shared_ptr<SessionLock> Platform::createSessionLock()
{
    return std::make_shared<DBusSessionLock>();
}
