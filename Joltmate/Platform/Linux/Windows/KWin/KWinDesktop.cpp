#include "Platform/Linux/Windows/KWin/KWinDesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString kwinPath = QStringLiteral("/KWin");
const QString kwinInterface = QStringLiteral("org.kde.KWin");
// KWin answers at once; a hung compositor must not hold the main thread for long.
constexpr int callTimeoutMs = 2000;

QDBusConnection sessionBus()
{
    return QDBusConnection::sessionBus();
}

} // namespace

std::optional<QString> KWinDesktop::toggleShowingDesktop()
{
    QDBusConnection bus = sessionBus();
    QDBusMessage get = QDBusMessage::createMethodCall(
        kwinService, kwinPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kwinInterface << QStringLiteral("showingDesktop");
    const QDBusMessage state = bus.call(get, QDBus::Block, callTimeoutMs);
    if (state.type() == QDBusMessage::ErrorMessage)
        return QStringLiteral("KWin does not say whether it shows the desktop: %1")
            .arg(state.errorMessage());
    const bool showing = state.arguments().value(0).value<QDBusVariant>().variant().toBool();
    QDBusMessage set = QDBusMessage::createMethodCall(kwinService, kwinPath, kwinInterface,
                                                      QStringLiteral("showDesktop"));
    set << !showing;
    const QDBusMessage reply = bus.call(set, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return QStringLiteral("KWin refused to show the desktop: %1").arg(reply.errorMessage());
    return std::nullopt;
}
