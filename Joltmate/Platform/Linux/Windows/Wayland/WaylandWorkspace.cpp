/*
 * Stands in for window control in a session that offers none: both listings come back empty, and
 * opening an application goes straight to a launch. Listings and launches pass through
 * tellUnavailable(), which logs the limitation once per object, while windowControlUnavailable()
 * only returns a reason and logs nothing.
 */
#include "Platform/Linux/Windows/Wayland/WaylandWorkspace.h"

#include "Platform/Linux/Windows/OwnIdentity.h"

#include "Platform/Linux/Windows/ApplicationLaunch.h"

#include <QGuiApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)

WaylandWorkspace::WaylandWorkspace(QString session) : m_session(std::move(session)) {}

void WaylandWorkspace::tellUnavailable()
{
    if (m_told)
        return;
    // Never reset, so listing the applications again and again leaves one line in the log.
    m_told = true;
    qCCritical(lcWorkspace,
               "Workspace: other applications' windows cannot be listed, hidden or raised in "
               "this %s; panic mode only mutes, and open app always launches",
               qUtf8Printable(m_session));
}

RunningApplications WaylandWorkspace::runningApplications()
{
    tellUnavailable();
    return {};
}

RunningApplications WaylandWorkspace::runningApplications(const QString &)
{
    tellUnavailable();
    return {};
}

std::optional<QString> WaylandWorkspace::windowControlUnavailable() const
{
    return QStringLiteral("this %1 does not let one application hide another's windows")
        .arg(m_session);
}

std::optional<QString> WaylandWorkspace::ownBundleIdentifier() const
{
    return OwnIdentity::desktopFileId();
}

QCoro::Task<OpenApplicationResult> WaylandWorkspace::openApplication(QString path)
{
    QString error;
    const std::optional<ApplicationLaunch> launch = ApplicationLaunch::prepare(path, &error);
    if (!launch)
        co_return OpenApplicationResult{error};
    // Comes after prepare() has succeeded, so a path that cannot be launched returns its own error
    // and does not use up the one message.
    tellUnavailable();
    // An XDG_ACTIVATION_TOKEN would need a token from the compositor (xdg-activation),
    // which this process, not a Wayland client, cannot ask for.
    co_return OpenApplicationResult{launch->start(path, QProcessEnvironment())};
}
