#include "Platform/Linux/Session/LogindSleepMonitor.h"

#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Platform.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QPointer>

#include <ctime>

Q_LOGGING_CATEGORY(lcSleepMonitor, "com.joltmate.SleepMonitor")

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");

double seconds(clockid_t clock)
{
    timespec now = {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

LogindSleepMonitor::LogindSleepMonitor(std::shared_ptr<DBusBuses> buses, QObject *parent)
    : SleepMonitor(parent), m_buses(std::move(buses))
{}

void LogindSleepMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    listen();
}

double LogindSleepMonitor::secondsAsleep() const
{
    return seconds(CLOCK_BOOTTIME) - seconds(CLOCK_MONOTONIC);
}

QCoro::Task<> LogindSleepMonitor::listen()
{
    QPointer<LogindSleepMonitor> self(this);
    const DBusBuses::Connection connection = co_await m_buses->connect(DBusBuses::Bus::system);
    if (!self)
        co_return;
    if (!connection.bus) {
        qCInfo(lcSleepMonitor, "Not watching suspend and resume: %s",
               qUtf8Printable(connection.error));
        co_return;
    }
    QDBusConnection bus = *connection.bus;
    // Matched on logind's name, so only logind itself can announce a suspend.
    if (!bus.connect(login1, QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("org.freedesktop.login1.Manager"),
                     QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)))) {
        qCInfo(lcSleepMonitor, "Not watching suspend and resume: %s",
               qUtf8Printable(bus.lastError().message()));
        co_return;
    }
    const QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    QDBusPendingCall call = bus.asyncCall(QDBusMessage(question) << login1);
    co_await call;
    if (!self)
        co_return;
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toBool() != true) {
        qCInfo(lcSleepMonitor, "Not watching suspend and resume: logind is not on the system bus.");
        co_return;
    }
    qCInfo(lcSleepMonitor, "Watching suspend and resume through logind.");
    setListening(true);
}

void LogindSleepMonitor::onPrepareForSleep(bool sleeping)
{
    qCDebug(lcSleepMonitor, "PrepareForSleep(%s)", sleeping ? "true" : "false");
    Q_EMIT prepareForSleep(sleeping);
}

std::shared_ptr<SleepMonitor> Platform::createSleepMonitor()
{
    return std::make_shared<LogindSleepMonitor>(DBusBuses::shared());
}
