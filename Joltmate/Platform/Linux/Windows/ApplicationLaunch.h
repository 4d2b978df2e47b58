#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// How to start the application at a path (a .desktop file or an executable) without a
// shell, and what identifies it among running windows.
struct ApplicationLaunch {
    QString program; // absolute
    QStringList arguments;
    QString workingDirectory;
    QString startupWMClass;
    QStringList idHints; // the desktop-file id, else the executable's name
    QString programPath; // canonical, to recognise the running program
    QString displayName;
    bool startupNotify = false;

    // Nullopt with *error set when the path cannot be launched.
    static std::optional<ApplicationLaunch> prepare(const QString &path, QString *error);

    // Whether process pid runs this program: its executable is programPath. The one place
    // the workspaces tell a running application by its executable.
    bool isProgramOf(uint32_t pid) const;

    // Starts the application detached; `extra` is added to the user's environment.
    // Empty on success, else the readable failure.
    std::optional<QString> start(const QString &path, const QProcessEnvironment &extra) const;
};
