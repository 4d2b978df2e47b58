#include "Platform/DisplaySession.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/qguiapplication_platform.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcDisplaySession, "com.joltmate.DisplaySession")

namespace {

// Tells the restarted process why it has no display.
constexpr char lostMarker[] = "JOLTMATE_DISPLAY_LOST";

bool offscreenSetHere = false;
xcb_connection_t *guiConnection = nullptr;
char **restartArguments = nullptr;
bool quitting = false;

QString runHeadless(const QString &why)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    offscreenSetHere = true;
    return why + QStringLiteral(": desktop actions are unavailable");
}

// Runs inside the exit(1) that Qt calls when its X connection breaks.
void restartIfDisplayLost()
{
    if (quitting || !guiConnection || !xcb_connection_has_error(guiConnection))
        return;
    qCWarning(lcDisplaySession,
              "The display went away: Joltmate starts again without a display and keeps its "
              "triggers running.");
    std::fflush(nullptr);
    qunsetenv("DISPLAY");
    qputenv(lostMarker, "1");
    ::execv("/proc/self/exe", restartArguments);
    qCCritical(lcDisplaySession, "Cannot start again: %s", std::strerror(errno));
}

} // namespace

QString DisplaySession::chooseBeforeApplication()
{
    if (qEnvironmentVariableIsSet(lostMarker)) {
        qunsetenv(lostMarker);
        return runHeadless(QStringLiteral("the display went away"));
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Another platform chosen on purpose, or a Wayland session: Qt decides.
    if (!platform.isEmpty() && platform != "xcb")
        return {};
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return runHeadless(QStringLiteral("no display"));
    xcb_connection_t *probe = xcb_connect(display.constData(), nullptr);
    const bool reachable = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    if (!reachable)
        return runHeadless(
            QStringLiteral("cannot open display %1").arg(QString::fromLocal8Bit(display)));
    return {};
}

void DisplaySession::restartHeadlessWhenLost(char **argv)
{
    // Child processes (scripts, opened applications) must not inherit our choice.
    if (offscreenSetHere)
        qunsetenv("QT_QPA_PLATFORM");
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return;
    guiConnection = x11->connection();
    restartArguments = argv;
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, [] { quitting = true; });
    // Registered last, so it runs first when Qt exits: before any static is destroyed.
    std::atexit(restartIfDisplayLost);
}
