/*
 * Turns a .desktop file or an executable into a launch description, starts it detached and
 * recognises its process later. prepare() does the checks and resolves the program, so that
 * start() and isProgramOf() work from the stored fields alone. The command stays a list from
 * beginning to end, which is why arguments need no shell quoting.
 */
#include "Platform/Linux/Windows/ApplicationLaunch.h"

#include "Platform/Linux/Common/OwnVariables.h"
#include "Platform/Linux/Desktop/DesktopEntry.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

std::optional<ApplicationLaunch> ApplicationLaunch::prepare(const QString &path, QString *error)
{
    const QFileInfo info(path);
    ApplicationLaunch launch;
    QStringList command;
    launch.displayName = info.fileName();
    if (path.endsWith(QLatin1String(".desktop"))) {
        const std::optional<DesktopEntry> entry = DesktopEntry::load(path, error);
        if (!entry)
            return std::nullopt;
        const std::optional<QStringList> line =
            DesktopEntry::commandLine(entry->exec, entry->icon, entry->name, path, error);
        if (!line)
            return std::nullopt;
        command = *line;
        // Debian's alternative for "the user's terminal"; without one the program runs bare.
        const QString terminal =
            QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        if (entry->terminal && !terminal.isEmpty())
            command = QStringList{terminal, QStringLiteral("-e")} + command;
        launch.workingDirectory = entry->path;
        launch.startupWMClass = entry->startupWMClass;
        launch.idHints << entry->id;
        launch.displayName = entry->name.isEmpty() ? entry->id : entry->name;
        launch.startupNotify = entry->startupNotify;
    } else {
        if (!info.exists()) {
            *error = QStringLiteral("The file “%1” does not exist.").arg(path);
            return std::nullopt;
        }
        // Directories usually carry the execute permission too, so being executable is not enough.
        if (!info.isFile() || !info.isExecutable()) {
            *error = QStringLiteral("“%1” is not an application.").arg(path);
            return std::nullopt;
        }
        command << info.absoluteFilePath();
        launch.idHints << info.fileName();
    }

    // The first element is the program and the rest are its arguments. With a terminal in front,
    // the terminal is the program and the application follows "-e".
    launch.program = command.takeFirst();
    launch.arguments = command;
    // A bare name is searched for in PATH; one with a slash is taken as a path and kept.
    if (!launch.program.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(launch.program);
        if (found.isEmpty()) {
            *error = QStringLiteral("The program “%1” of “%2” cannot be found.")
                         .arg(launch.program, path);
            return std::nullopt;
        }
        launch.program = found;
    }
    // Resolves symbolic links, so that it can be compared with the target of /proc/<pid>/exe. It
    // is empty if the file does not exist, and isProgramOf() then matches nothing.
    launch.programPath = QFileInfo(launch.program).canonicalFilePath();
    return launch;
}

std::optional<QString> ApplicationLaunch::start(const QString &path,
                                                const QProcessEnvironment &extra) const
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // Nothing of ours leaks into the application, and it outlives us.
    process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = OwnVariables::forChildren();
    // Startup ids are per launch: never hand on one we were started with.
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    // Comes after the removals, so that a fresh startup id in extra survives. Where a name is in
    // both, the value from extra wins.
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    if (!process.startDetached())
        return QStringLiteral("“%1” could not be launched: %2").arg(path, process.errorString());
    return std::nullopt;
}

bool ApplicationLaunch::isProgramOf(uint32_t pid) const
{
    // The empty path has to be ruled out: the lookup below also gives an empty string when the
    // process is gone or its link cannot be read, and two empty strings would match.
    if (programPath.isEmpty() || pid == 0)
        return false;
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == programPath;
}
