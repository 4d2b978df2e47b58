/*
 * Talks over D-Bus to Joltmate's extension in GNOME Shell to list, minimise, restore and activate
 * windows and to show the desktop. connect() creates the object only if the extension's service
 * name has an owner on the session bus. Methods then go through call() and properties through
 * property(); both block for at most the call timeout and report failure as nullopt with *error
 * set. A method call left without a reply starts a quiet period in which call() fails at once, so
 * that a hung Shell does not block the caller each time.
 */
#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"

#include "Platform/Linux/Common/DBusBuses.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

#include <QCoroTask>

namespace {

QString serviceName()
{
    return QString::fromLatin1(GnomeShellExtension::service);
}

QString objectPath()
{
    return QString::fromLatin1(GnomeShellExtension::path);
}

QString interfaceName()
{
    return QString::fromLatin1(GnomeShellExtension::interface);
}

QList<quint64> idsOf(const QVariant &value)
{
    // An array of 64-bit ids arrives as a packed QDBusArgument, which qdbus_cast unpacks. A
    // missing value gives an empty list.
    return qdbus_cast<QList<quint64>>(value);
}

// A key the extension leaves out does not fail the window: the field gets the default of its
// conversion, such as an empty string, false or 0.
GnomeShellExtension::Window windowOf(const QVariantMap &m)
{
    GnomeShellExtension::Window w;
    w.id = m.value(QStringLiteral("id")).toULongLong();
    w.appId = m.value(QStringLiteral("app-id")).toString();
    w.wmClass = m.value(QStringLiteral("wm-class")).toString();
    w.gtkApplicationId = m.value(QStringLiteral("gtk-application-id")).toString();
    w.sandboxedAppId = m.value(QStringLiteral("sandboxed-app-id")).toString();
    // A negative pid would wrap to a huge unsigned number, so -1 becomes 0, which
    // ApplicationLaunch::isProgramOf() refuses.
    w.pid = uint32_t(std::max(0, m.value(QStringLiteral("pid")).toInt()));
    w.minimized = m.value(QStringLiteral("minimized")).toBool();
    // The default of -1 keeps a missing workspace apart from workspace 0.
    w.workspace = m.value(QStringLiteral("workspace"), -1).toInt();
    w.skipTaskbar = m.value(QStringLiteral("skip-taskbar")).toBool();
    w.type = m.value(QStringLiteral("window-type")).toUInt();
    w.x11 = m.value(QStringLiteral("x11")).toBool();
    w.focused = m.value(QStringLiteral("focused")).toBool();
    w.userTime = m.value(QStringLiteral("user-time")).toUInt();
    return w;
}

} // namespace

GnomeShellExtension::GnomeShellExtension(QDBusConnection bus) : m_bus(std::move(bus)) {}

std::shared_ptr<GnomeShellExtension> GnomeShellExtension::connect(QString *error)
{
    // The connection that owns Joltmate's name: the only one the extension answers.
    const DBusBuses::Connection connection =
        QCoro::waitFor(DBusBuses::shared()->connect(DBusBuses::Bus::session));
    if (!connection.bus) {
        *error = QStringLiteral("no session bus: %1").arg(connection.error);
        return nullptr;
    }
    // The question goes to the bus itself, so a hung Shell cannot delay the answer and no service
    // is started by asking.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << serviceName();
    const QDBusMessage owned = connection.bus->call(ask, QDBus::Block, int(callTimeout.count()));
    // A reply without arguments gives an invalid value, which reads as false and so as no owner.
    if (owned.type() == QDBusMessage::ErrorMessage || !owned.arguments().value(0).toBool()) {
        *error = QStringLiteral("GNOME Shell is not on the session bus");
        return nullptr;
    }
    // Qt has to know this list type before minimize(), unminimize() and activate() can send ids.
    // Registering it again on a later connect does no harm.
    qDBusRegisterMetaType<QList<quint64>>();
    return std::shared_ptr<GnomeShellExtension>(new GnomeShellExtension(*connection.bus));
}

// Stands apart from the quiet period: it neither checks it nor starts it, so version() and
// showingDesktop() send their question each time.
std::optional<QVariant> GnomeShellExtension::property(const QString &name, QString *error)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        serviceName(), objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << interfaceName() << name;
    ++m_roundTrips;
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, int(callTimeout.count()));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *error = QStringLiteral("Joltmate's GNOME Shell extension does not answer: %1")
                     .arg(reply.errorMessage());
        return std::nullopt;
    }
    // Get wraps the value in a D-Bus variant, so there are two layers to take off before the plain
    // value.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

std::optional<uint32_t> GnomeShellExtension::version(QString *error)
{
    const std::optional<QVariant> version = property(QStringLiteral("Version"), error);
    if (!version)
        return std::nullopt;
    // A value that is not a number also converts to 0, so this catches a wrong type as well as a
    // missing version.
    if (version->toUInt() == 0) {
        *error = QStringLiteral("Joltmate's GNOME Shell extension gives no version");
        return std::nullopt;
    }
    return version->toUInt();
}

std::optional<QVariantList> GnomeShellExtension::call(const QString &method,
                                                      const QVariantList &arguments, QString *error)
{
    // The timer is invalid until a call has timed out, so at first nothing is held back.
    if (m_sinceTimeout.isValid() && !m_sinceTimeout.hasExpired(quietAfterTimeout.count())) {
        *error = QStringLiteral("GNOME Shell left an earlier call unanswered");
        return std::nullopt;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(), method);
    message.setArguments(arguments);
    // Counted after the quiet check: calls refused there never reach the bus.
    ++m_roundTrips;
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, int(callTimeout.count()));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // NoReply is the error for a call that ran into its timeout. Other errors come back
        // without that wait, so they start no quiet period.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
            m_sinceTimeout.start();
        *error = QStringLiteral("GNOME Shell's Joltmate extension: %1 failed: %2")
                     .arg(method, reply.errorMessage());
        return std::nullopt;
    }
    // The Shell has answered, so an earlier timeout no longer matters.
    m_sinceTimeout.invalidate();
    return reply.arguments();
}

std::optional<QList<GnomeShellExtension::Window>> GnomeShellExtension::listWindows(QString *error)
{
    const std::optional<QVariantList> reply = call(QStringLiteral("ListWindows"), {}, error);
    if (!reply)
        return std::nullopt;
    QList<Window> windows;
    // The const matters: it selects the overload of endArray() meant for reading instead of the
    // one for writing.
    const auto argument = reply->value(0).value<QDBusArgument>();
    // The signature means an array of maps from string to variant, one map per window. It is
    // checked first because unpacking relies on that form; a reply without arguments ends here
    // too.
    if (argument.currentSignature() != QLatin1String("aa{sv}")) {
        *error = QStringLiteral("GNOME Shell's Joltmate extension answered a list of an "
                                "unknown form (%1)")
                     .arg(argument.currentSignature());
        return std::nullopt;
    }
    argument.beginArray();
    while (!argument.atEnd()) {
        QVariantMap map;
        argument >> map;
        windows << windowOf(map);
    }
    argument.endArray();
    return windows;
}

// Returns the ids the extension answers with. An empty list is still an answer; only nullopt means
// that the call failed.
std::optional<QList<quint64>> GnomeShellExtension::minimize(const QList<quint64> &ids,
                                                            QString *error)
{
    // The braces make a list with one argument, which is itself the whole list of ids.
    const std::optional<QVariantList> reply =
        call(QStringLiteral("Minimize"), {QVariant::fromValue(ids)}, error);
    if (!reply)
        return std::nullopt;
    return idsOf(reply->value(0));
}

std::optional<QList<quint64>> GnomeShellExtension::unminimize(const QList<quint64> &ids,
                                                              QString *error)
{
    const std::optional<QVariantList> reply =
        call(QStringLiteral("Unminimize"), {QVariant::fromValue(ids)}, error);
    if (!reply)
        return std::nullopt;
    return idsOf(reply->value(0));
}

std::optional<quint64> GnomeShellExtension::activate(const QList<quint64> &ids, QString *error)
{
    const std::optional<QVariantList> reply =
        call(QStringLiteral("Activate"), {QVariant::fromValue(ids)}, error);
    if (!reply)
        return std::nullopt;
    // An answer that is missing or not a number reads as 0.
    return reply->value(0).toULongLong();
}

std::optional<bool> GnomeShellExtension::showingDesktop(QString *error)
{
    const std::optional<QVariant> showing = property(QStringLiteral("ShowingDesktop"), error);
    if (!showing)
        return std::nullopt;
    return showing->toBool();
}

// A false inside the result is the extension's own answer, while nullopt means the call failed, so
// a caller has to tell the two apart.
std::optional<bool> GnomeShellExtension::showDesktop(bool show, QString *error)
{
    const std::optional<QVariantList> reply =
        call(QStringLiteral("ShowDesktop"), {QVariant(show)}, error);
    if (!reply)
        return std::nullopt;
    return reply->value(0).toBool();
}
