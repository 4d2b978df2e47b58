#include "Platform/Linux/Session/SessionInstanceGuard.h"

#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Linux/Session/InstanceLockFile.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>

#include <QCoroTask>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "com.joltmate.Instance")

// Long enough for a first instance that is still starting up to reach its event loop.
constexpr int openSettingsTimeoutMs = 10000;

const QString interfaceName = QString::fromLatin1(SessionInstanceGuard::serviceName);

// The guard's only way to the session bus. The claim comes before the event loop runs, so
// it waits here, but never longer than the buses' deadline: a stuck bus falls back to the
// lock file instead of holding up the start.
DBusBuses::Connection connectSessionBus()
{
    return QCoro::waitFor(DBusBuses::shared()->connect(DBusBuses::Bus::session));
}

enum class BusClaim { Owned, Asked, NoBus };

struct BusOutcome {
    BusClaim claim = BusClaim::NoBus;
    QString error; // for Asked: why the first instance did not answer
};

BusOutcome claimOnBus(QObject *exported)
{
    const DBusBuses::Connection connection = connectSessionBus();
    if (!connection.bus) {
        qCDebug(lcInstance).noquote() << "No session bus:" << connection.error;
        return {};
    }
    QDBusConnection bus = *connection.bus;
    const QString service = interfaceName;
    const QString path = QString::fromLatin1(SessionInstanceGuard::objectPath);
    // Exported before the name is taken, so a caller that sees the name finds the method.
    if (!bus.registerObject(path, exported, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcInstance) << "Cannot export" << path << "on the session bus";
        return {};
    }
    // A first instance that quits between our request and our call frees the name: try
    // once more to take it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(service, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid()) {
            qCWarning(lcInstance) << "Cannot request" << service
                                  << "on the session bus:" << reply.error().message();
            bus.unregisterObject(path);
            return {};
        }
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return {BusClaim::Owned, {}};

        const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName,
                                                                 QStringLiteral("OpenSettings"));
        const QDBusMessage answer = bus.call(call, QDBus::Block, openSettingsTimeoutMs);
        if (answer.type() != QDBusMessage::ErrorMessage)
            return {BusClaim::Asked, {}};
        const QString name = answer.errorName();
        if (name != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
            name != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return {BusClaim::Asked, answer.errorMessage()};
    }
    return {BusClaim::Asked, QStringLiteral("the running instance keeps quitting and starting")};
}

} // namespace

SessionInstanceGuard::SessionInstanceGuard(QString lockFilePath, QObject *parent)
    : InstanceGuard(parent), m_lockFilePath(std::move(lockFilePath))
{}

SessionInstanceGuard::~SessionInstanceGuard() = default;

InstanceGuard::Claim SessionInstanceGuard::claim()
{
    const BusOutcome bus = claimOnBus(this);
    if (bus.claim == BusClaim::Asked) {
        if (!bus.error.isEmpty())
            return {
                false,
                QStringLiteral("Joltmate is already running but did not answer: %1").arg(bus.error),
                1};
        return {
            false,
            QStringLiteral("Joltmate is already running: asked it to open its settings window."),
            0};
    }

    m_lock = std::make_unique<InstanceLockFile>(m_lockFilePath);
    switch (m_lock->state()) {
    case InstanceLockFile::State::Held:
        break;
    case InstanceLockFile::State::HeldElsewhere:
        // Only the bus carries the request, and the two of us do not share one.
        return {false,
                bus.claim == BusClaim::NoBus
                    ? QStringLiteral("Joltmate is already running; without a session bus this "
                                     "launch cannot ask it to open its settings window.")
                    : QStringLiteral("Joltmate is already running without the session bus; this "
                                     "launch cannot ask it to open its settings window."),
                0};
    case InstanceLockFile::State::Unavailable:
        if (bus.claim == BusClaim::NoBus)
            qCWarning(lcInstance).noquote()
                << "Neither the session bus nor a lock file can keep Joltmate to one instance:"
                << m_lock->error();
        break;
    }
    return {};
}

void SessionInstanceGuard::OpenPanelAt(int x, int y)
{
    // Anyone on the session bus can call us: only the Shell that shows the icon counts.
    if (calledFromDBus()) {
        const QString shell =
            connection().interface()->serviceOwner(QStringLiteral("org.gnome.Shell")).value();
        if (shell.isEmpty() || message().service() != shell) {
            sendErrorReply(QDBusError::AccessDenied,
                           QStringLiteral("Only GNOME Shell may open Joltmate's panel"));
            return;
        }
    }
    qCInfo(lcInstance, "GNOME Shell's top-bar icon asked for the panel at %d,%d", x, y);
    requestPanelAt(QPoint(x, y));
}

void SessionInstanceGuard::OpenSettings()
{
    qCInfo(lcInstance) << "Another launch asked to open the settings window";
    requestOpenSettings();
}

std::unique_ptr<InstanceGuard> Platform::createInstanceGuard()
{
    return std::make_unique<SessionInstanceGuard>(Paths::instanceLockFile());
}
