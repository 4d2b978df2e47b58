#include "Platform/Linux/Desktop/DBusSessionLock.h"

#include "Platform/Linux/Common/DBusBuses.h"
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
constexpr std::chrono::milliseconds lockConfirmPoll{100};
constexpr int stateCallTimeoutMs = 500;
constexpr int screensaverToolTimeoutMs = 10000;

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Session = QStringLiteral("/org/freedesktop/login1/session/auto");
const QString login1SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Every bus this file talks to comes from the shared buses, each asked for at most once a
// run: a bus that did not answer in time is not waited for again at every poll.
class RunBuses {
public:
    explicit RunBuses(std::shared_ptr<DBusBuses> buses) : m_buses(std::move(buses)) {}

    QCoro::Task<DBusBuses::Connection> get(DBusBuses::Bus which)
    {
        std::optional<DBusBuses::Connection> &slot =
            which == DBusBuses::Bus::system ? m_system : m_session;
        if (!slot)
            slot = co_await m_buses->connect(which);
        // A copy on purpose: QCoro's co_return moves from an lvalue it is given.
        DBusBuses::Connection copy = *slot;
        co_return copy;
    }

private:
    std::shared_ptr<DBusBuses> m_buses;
    std::optional<DBusBuses::Connection> m_system;
    std::optional<DBusBuses::Connection> m_session;
};

// The reply, or an error message when the bus is not there.
QCoro::Task<QDBusMessage> call(RunBuses &buses, DBusBuses::Bus which, QString service, QString path,
                               QString interface, QString method, QVariantList arguments,
                               int timeoutMs)
{
    const DBusBuses::Connection connection = co_await buses.get(which);
    if (!connection.bus)
        co_return QDBusMessage::createError(QString(), connection.error);
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = connection.bus->asyncCall(message, timeoutMs);
    co_await pending;
    co_return pending.reply();
}

// "<service>: <D-Bus error name>: <message>", or "<service>: <why>" without a bus.
QString describe(const QString &service, const QDBusMessage &reply)
{
    if (reply.errorName().isEmpty())
        return QStringLiteral("%1: %2").arg(service, reply.errorMessage());
    return QStringLiteral("%1: %2: %3").arg(service, reply.errorName(), reply.errorMessage());
}

// Empty on success, else "<service>: <D-Bus error name>: <message>".
QCoro::Task<std::optional<QString>> callLock(RunBuses &buses, DBusBuses::Bus which, QString service,
                                             QString path, QString interface)
{
    const QDBusMessage reply = co_await call(buses, which, service, path, interface,
                                             QStringLiteral("Lock"), QVariantList(), callTimeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage)
        co_return std::nullopt;
    co_return describe(service, reply);
}

bool isTrue(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QVariant value = reply.arguments().first();
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Whether the session is locked now, as logind's LockedHint or the screen saver tells.
QCoro::Task<bool> isLocked(RunBuses &buses)
{
    // g++ 12 cannot take a braced list inside a co_await expression.
    const QVariantList property{login1SessionInterface, QStringLiteral("LockedHint")};
    const QDBusMessage hint = co_await call(buses, DBusBuses::Bus::system, login1, login1Session,
                                            QStringLiteral("org.freedesktop.DBus.Properties"),
                                            QStringLiteral("Get"), property, stateCallTimeoutMs);
    if (isTrue(hint))
        co_return true;
    const QDBusMessage active =
        co_await call(buses, DBusBuses::Bus::session, screenSaver, screenSaverPath, screenSaver,
                      QStringLiteral("GetActive"), QVariantList(), stateCallTimeoutMs);
    co_return isTrue(active);
}

QCoro::Task<bool> lockedWithin(RunBuses &buses, std::chrono::milliseconds window)
{
    for (auto waited = std::chrono::milliseconds(0); waited < window; waited += lockConfirmPoll) {
        if (co_await isLocked(buses))
            co_return true;
        co_await QCoro::sleepFor(lockConfirmPoll);
    }
    co_return co_await isLocked(buses);
}

// A locker program that exits 0 once the screen is locked; empty on success, else what
// happened, named as "<program> <arguments>".
QCoro::Task<std::optional<QString>> runLocker(QString name, QStringList arguments, QString package)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        co_return QStringLiteral("%1: not installed (package %2)").arg(name, package);
    const QString shown = (QStringList{name} + arguments).join(QLatin1Char(' '));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    if (!co_await qCoro(process).start(program, arguments))
        co_return QStringLiteral("%1: %2").arg(shown, process.errorString());
    if (!co_await qCoro(process).waitForFinished(screensaverToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        co_return QStringLiteral("%1: no answer within %2 s")
            .arg(shown)
            .arg(screensaverToolTimeoutMs / 1000);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return QStringLiteral("%1: exited with code %2")
            .arg(shown)
            .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1);
    co_return std::nullopt;
}

// The freedesktop tool tries whatever locker the desktop has (xscreensaver, xlock, ...).
QCoro::Task<std::optional<QString>> runScreensaverTool()
{
    return runLocker(QStringLiteral("xdg-screensaver"), {QStringLiteral("lock")},
                     QStringLiteral("xdg-utils"));
}

// sway has no locker listening to logind unless the user set one up: its own is swaylock,
// which with -f daemonises once the screen is locked, so its exit code tells.
QCoro::Task<std::optional<QString>> runSwaylock()
{
    return runLocker(QStringLiteral("swaylock"), {QStringLiteral("-f")},
                     QStringLiteral("swaylock"));
}

} // namespace

DBusSessionLock::DBusSessionLock(std::shared_ptr<DBusBuses> buses) : m_buses(std::move(buses)) {}

QCoro::Task<std::optional<QString>> DBusSessionLock::lock()
{
    RunBuses buses(m_buses);
    QStringList tried;
    const std::optional<QString> login = co_await callLock(buses, DBusBuses::Bus::system, login1,
                                                           login1Session, login1SessionInterface);
    if (!login) {
        if (co_await lockedWithin(buses, lockConfirmWindow))
            co_return std::nullopt;
        tried << QStringLiteral("%1: accepted the request, but the session was not locked "
                                "within %2 ms (no locker listens to logind)")
                     .arg(login1)
                     .arg(lockConfirmWindow.count());
    } else {
        tried << *login;
    }
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK")) {
        const std::optional<QString> swaylock = co_await runSwaylock();
        if (!swaylock)
            co_return std::nullopt;
        tried << *swaylock;
    }
    const std::optional<QString> saver = co_await callLock(
        buses, DBusBuses::Bus::session, screenSaver, screenSaverPath, screenSaver);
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
