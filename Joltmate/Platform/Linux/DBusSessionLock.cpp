/*
 * Locks the session by trying up to three ways in turn, in coroutines that suspend while a reply
 * is awaited. Each way reports an empty optional for success or one line of text for failure;
 * lock() collects those lines and returns them joined once the last way has failed too. The D-Bus
 * ways go through call(), which turns a missing bus connection into an error reply, so the code
 * after it has one kind of failure to handle. The request to logind alone is followed by polling
 * for a locked state.
 */
#include "Platform/Linux/DBusSessionLock.h"

#include "Platform/Platform.h"

#include <QCoroDBusPendingCall>
#include <QCoroProcess>
#include <QCoroTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>

namespace {

constexpr int callTimeoutMs = 5000;
// logind accepts Session.Lock even when no locker listens for it (bare window managers,
// XFCE without a logind-aware locker): a locker that did react says so within this time.
constexpr std::chrono::milliseconds lockConfirmWindow{1500};
// Pause between two looks at the lock state; the 1500 ms window holds 15 of them.
constexpr std::chrono::milliseconds lockConfirmPoll{100};
// Much shorter than callTimeoutMs because isLocked() makes up to two of these calls per look, and
// a service that does not answer would stall the polling.
constexpr int stateCallTimeoutMs = 500;
constexpr int screensaverToolTimeoutMs = 10000;

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Session = QStringLiteral("/org/freedesktop/login1/session/auto");
const QString login1SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// Serves both as the service name and as the interface name in the calls below.
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Every bus this file talks to comes from here.
QDBusConnection bus(QDBusConnection::BusType type)
{
    return type == QDBusConnection::SystemBus ? QDBusConnection::systemBus()
                                              : QDBusConnection::sessionBus();
}

// The reply, or an error message naming the service when the bus is not there.
QCoro::Task<QDBusMessage> call(QDBusConnection::BusType type, QString service, QString path,
                               QString interface, QString method, QVariantList arguments,
                               int timeoutMs)
{
    // The strings and arguments are taken by value: the coroutine keeps its own copies, which stay
    // valid across the suspension even when the caller passed temporaries.
    QDBusConnection connection = bus(type);
    // Without a connection the reason becomes an ordinary error reply, so callers test the reply
    // type and need no second path for a missing bus.
    if (!connection.isConnected()) {
        const QDBusError error = connection.lastError();
        co_return QDBusMessage::createError(error.name(), error.message());
    }
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = connection.asyncCall(message, timeoutMs);
    co_await pending;
    co_return pending.reply();
}

QString describe(const QString &service, const QDBusMessage &reply)
{
    // The three texts go into one arg() call, which replaces in a single pass; with chained calls
    // a "%2" inside an error message would itself be replaced.
    return QStringLiteral("%1: %2: %3").arg(service, reply.errorName(), reply.errorMessage());
}

// Empty on success, else "<service>: <D-Bus error name>: <message>".
QCoro::Task<std::optional<QString>> callLock(QDBusConnection::BusType type, QString service,
                                             QString path, QString interface)
{
    const QDBusMessage reply = co_await call(type, service, path, interface, QStringLiteral("Lock"),
                                             QVariantList(), callTimeoutMs);
    // Lock returns no value, so whatever is not an error counts as accepted. That says nothing yet
    // about the screen being locked.
    if (reply.type() != QDBusMessage::ErrorMessage)
        co_return std::nullopt;
    co_return describe(service, reply);
}

bool isTrue(const QDBusMessage &reply)
{
    // Errors, timeouts and empty replies count as "not true", so a service that is absent reads as
    // not locked.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QVariant value = reply.arguments().first();
    // Properties.Get wraps its result in a D-Bus variant, while GetActive returns a bare boolean;
    // unwrapping here lets one function read both.
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // The type is checked first because toBool() also converts other types: a non-empty string
    // such as "yes" would otherwise pass for a locked session.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Whether the session is locked now, as logind's LockedHint or the screen saver tells.
QCoro::Task<bool> isLocked()
{
    // g++ 12 cannot take a braced list inside a co_await expression.
    const QVariantList property{login1SessionInterface, QStringLiteral("LockedHint")};
    const QDBusMessage hint = co_await call(QDBusConnection::SystemBus, login1, login1Session,
                                            QStringLiteral("org.freedesktop.DBus.Properties"),
                                            QStringLiteral("Get"), property, stateCallTimeoutMs);
    // A false or failed hint does not settle it, since a locker may leave LockedHint alone; the
    // screen saver is asked as well.
    if (isTrue(hint))
        co_return true;
    const QDBusMessage active =
        co_await call(QDBusConnection::SessionBus, screenSaver, screenSaverPath, screenSaver,
                      QStringLiteral("GetActive"), QVariantList(), stateCallTimeoutMs);
    co_return isTrue(active);
}

// Looks at once, then after each pause, and returns as soon as a lock shows. The window counts the
// pauses alone, so the time the D-Bus calls take comes on top of it.
QCoro::Task<bool> lockedWithin(std::chrono::milliseconds window)
{
    for (auto waited = std::chrono::milliseconds(0); waited < window; waited += lockConfirmPoll) {
        if (co_await isLocked())
            co_return true;
        co_await QCoro::sleepFor(lockConfirmPoll);
    }
    // The loop ends with a pause: with 1500 and 100 ms it looks at 0, 100, up to 1400 ms, and this
    // last look covers the end of the window.
    co_return co_await isLocked();
}

// The freedesktop tool tries whatever locker the desktop has (xscreensaver, xlock, ...).
QCoro::Task<std::optional<QString>> runScreensaverTool()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-screensaver"));
    if (program.isEmpty())
        co_return QStringLiteral("xdg-screensaver: not installed (package xdg-utils)");
    QProcess process;
    // The tool's error output goes to this program's own, its normal output is discarded, and it
    // reads from the null device so that it cannot wait for input.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    const QStringList arguments{QStringLiteral("lock")};
    if (!co_await qCoro(process).start(program, arguments))
        co_return QStringLiteral("xdg-screensaver lock: %1").arg(process.errorString());
    // False here means that the time ran out or the wait failed; the child may still be running.
    if (!co_await qCoro(process).waitForFinished(screensaverToolTimeoutMs)) {
        process.kill();
        // Collects the killed child before the QProcess goes out of scope, as destroying one that
        // still runs makes Qt warn and wait. This wait blocks the thread, for one second at most.
        process.waitForFinished(1000);
        co_return QStringLiteral("xdg-screensaver lock: no answer within %1 s")
            .arg(screensaverToolTimeoutMs / 1000);
    }
    // After a crash exitCode() has no meaning, so the message gives -1 instead.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return QStringLiteral("xdg-screensaver lock: exited with code %1")
            .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1);
    co_return std::nullopt;
}

} // namespace

// An empty result means success; otherwise the text holds one entry per way tried, in the order
// tried.
QCoro::Task<std::optional<QString>> DBusSessionLock::lock()
{
    QStringList tried;
    const std::optional<QString> login = co_await callLock(QDBusConnection::SystemBus, login1,
                                                           login1Session, login1SessionInterface);
    if (!login) {
        // Acceptance by logind is not enough to stop here: the other ways are skipped once a lock
        // has been seen, and tried when none shows up in time.
        if (co_await lockedWithin(lockConfirmWindow))
            co_return std::nullopt;
        tried << QStringLiteral("%1: accepted the request, but the session was not locked "
                                "within %2 ms (no locker listens to logind)")
                     .arg(login1)
                     .arg(lockConfirmWindow.count());
    } else {
        tried << *login;
    }
    const std::optional<QString> saver =
        co_await callLock(QDBusConnection::SessionBus, screenSaver, screenSaverPath, screenSaver);
    // Unlike logind, the screen saver is taken at its word: a reply without an error ends the
    // search with no polling.
    if (!saver)
        co_return std::nullopt;
    tried << *saver;
    const std::optional<QString> tool = co_await runScreensaverTool();
    if (!tool)
        co_return std::nullopt;
    tried << *tool;
    co_return tried.join(QStringLiteral("; "));
}

std::shared_ptr<SessionLock> Platform::createSessionLock()
{
    return std::make_shared<DBusSessionLock>();
}
