/*
 * Gathers each sign that the session is Wayland and joins them into one description, so the text
 * shows what the decision rested on; a single sign is enough.
 */
#include "Platform/Linux/Windows/Wayland/WaylandSession.h"

#include <QGuiApplication>
#include <QStringList>

std::optional<QString> WaylandSession::describe()
{
    QStringList signs;
    // The cast gives null unless a QGuiApplication exists, so a console process is judged by its
    // environment alone.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() == QLatin1String("wayland"))
        signs << QStringLiteral("Qt platform \"wayland\"");
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!display.isEmpty())
        signs << QStringLiteral("WAYLAND_DISPLAY=%1").arg(display);
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        signs << QStringLiteral("XDG_SESSION_TYPE=wayland");
    if (signs.isEmpty())
        return std::nullopt;
    return QStringLiteral("Wayland session (%1)").arg(signs.join(QStringLiteral(", ")));
}
