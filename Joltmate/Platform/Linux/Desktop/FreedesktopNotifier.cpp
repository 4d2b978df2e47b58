/*
 * Sends a desktop notification over the session bus and waits for the daemon's reply without
 * blocking the event loop. An empty result means that the daemon took the call, not that the user
 * saw the message; otherwise the result says what failed. The shared bus connection is asked for
 * anew on each call, so the notifier holds no state.
 */
#include "Platform/Linux/Desktop/FreedesktopNotifier.h"

#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Platform.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace {

constexpr int callTimeoutMs = 3000;

} // namespace

QCoro::Task<std::optional<QString>> FreedesktopNotifier::notify(QString summary, QString body)
{
    const DBusBuses::Connection session =
        co_await DBusBuses::shared()->connect(DBusBuses::Bus::session);
    if (!session.bus)
        co_return QStringLiteral("no session bus: %1").arg(session.error);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The desktop entry hint lets the daemon group them under Joltmate and use its icon.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("com.joltmate.Joltmate")},
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // The arguments are marshalled by their C++ types, so the uint and int casts are part of the
    // method's signature. The id 0 replaces no earlier notification, and -1 leaves the display
    // time to the daemon.
    call << QStringLiteral("Joltmate") << uint(0) << QStringLiteral("com.joltmate.Joltmate")
         << summary << body << QStringList() << hints << int(-1);
    QDBusPendingCall pending = session.bus->asyncCall(call, callTimeoutMs);
    // reply() is read only after this wait; a timeout also arrives as an error message.
    co_await pending;
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage());
    co_return std::nullopt;
}

std::shared_ptr<DesktopNotifier> Platform::createDesktopNotifier()
{
    return std::make_shared<FreedesktopNotifier>();
}
