#include "Platform/DisplaySession.h"

#include "Platform/Linux/Common/OwnVariables.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/qguiapplication_platform.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcDisplaySession, "com.joltmate.DisplaySession")

namespace {

// Tells the restarted process why it has no display.
constexpr char lostMarker[] = "JOLTMATE_DISPLAY_LOST";
char lostMarkerEntry[] = "JOLTMATE_DISPLAY_LOST=1";

xcb_connection_t *guiConnection = nullptr;
char **restartArguments = nullptr;
void (*beforeRestartHook)() = nullptr;
// The executable's own path, read while it exists: exec'ing /proc/self/exe would rename the
// process "exe" in every process list.
char executable[4096] = "/proc/self/exe";
bool quitting = false;

QString runHeadless(const QString &why)
{
    OwnVariables::set("QT_QPA_PLATFORM", "offscreen");
    return why + QStringLiteral(": desktop actions are unavailable");
}

// Runs when Qt reports its X connection broken, or inside the exit(1) that follows.
void restartIfDisplayLost()
{
    if (quitting || !guiConnection || !xcb_connection_has_error(guiConnection))
        return;
    qCWarning(lcDisplaySession,
              "The display went away: Joltmate starts again without a display and keeps its "
              "triggers running.");
    if (beforeRestartHook)
        beforeRestartHook();
    std::fflush(nullptr);
    // A new environment rather than setenv: other threads still run and read theirs.
    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0 && !OwnVariables::isOwn(*variable))
            environment.push_back(*variable);
    environment.push_back(lostMarkerEntry);
    environment.push_back(nullptr);
    ::execve(executable, restartArguments, environment.data());
    // Replaced on disk meanwhile (an upgrade): the image we run still is there.
    ::execve("/proc/self/exe", restartArguments, environment.data());
    qCCritical(lcDisplaySession, "Cannot start again: %s", std::strerror(errno));
}

QtMessageHandler previousHandler = nullptr;

// Qt says so just before it calls exit(1): starting again here skips the exit path, whose
// destructors can block on threads that hold locks (the QML loader, the render thread).
void watchForBrokenConnection(QtMsgType type, const QMessageLogContext &context,
                              const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        restartIfDisplayLost();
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

void DisplaySession::restartHeadlessWhenLost(char **argv, void (*beforeRestart)())
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return;
    guiConnection = x11->connection();
    restartArguments = argv;
    beforeRestartHook = beforeRestart;
    if (const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
        length > 0)
        executable[length] = '\0';
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, [] { quitting = true; });
    previousHandler = qInstallMessageHandler(watchForBrokenConnection);
    // Should the warning not come, the exit itself: registered last, so it runs first.
    std::atexit(restartIfDisplayLost);
}
