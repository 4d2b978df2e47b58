/*
 * Works out where the program's files live. Per-user locations come from QStandardPaths, which
 * depends on HOME, so the data, desktop and settings functions call ensureHome() before they ask
 * for one. Installed data and libraries are found relative to the executable instead. Only
 * applicationSupportDirectory() creates a folder; the other functions just return a path.
 */
#include "Platform/Paths.h"

#include "Platform/UserAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <utility>

Q_LOGGING_CATEGORY(lcPaths, "com.joltmate.Paths")

// Without HOME every per-user location would fall to "/" (data in //.local/share). The
// password database knows the user's home as a login would have set it; the process (and
// the scripts it starts) then use that, and say so once.
void Paths::ensureHome()
{
    const QString home = qEnvironmentVariable("HOME");
    // A relative HOME is treated like a missing one, since paths built on it would change with the
    // working directory.
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return;
    const QString recorded = UserAccount::homeFolder();
    if (recorded.startsWith(u'/')) {
        // Later calls find this value and return at the first check, which is why the warning
        // below needs no flag of its own.
        qputenv("HOME", QFile::encodeName(recorded));
        qCWarning(lcPaths).noquote()
            << "HOME is not set; using the home folder" << recorded << "from the password database";
        return;
    }
    // Here HOME stays unset and each call gets this far, so a flag limits the message to the
    // first.
    static bool told = false;
    if (!std::exchange(told, true))
        qCWarning(lcPaths).noquote()
            << "HOME is not set and the password database names no home folder; settings and"
            << "logs go to"
            << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

namespace Paths {

QString applicationSupportDirectory()
{
    ensureHome();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir(base).filePath(QStringLiteral("Joltmate"));
    // The log holds script output: the folder is the user's alone.
    if (!QFileInfo(folder).isDir()) {
        // The parent is made first, as mkdir() creates a single level. The owner-only permissions
        // are given at creation, so the folder is never open to others in between; an existing
        // folder keeps its own.
        QDir().mkpath(base);
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

QString desktopDirectory()
{
    ensureHome();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::home().filePath(QStringLiteral("Desktop")) : desktop;
}

QString settingsFile()
{
    ensureHome();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Joltmate/Joltmate.conf"));
}

QString resourcesDirectory()
{
    // An empty variable counts as not set.
    if (const QByteArray overridden = qgetenv("JOLTMATE_DATA_DIR"); !overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    // The executable's folder is known only once the application object exists; before that the
    // working directory stands in.
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QStringLiteral(".");
    return QDir(appDir).filePath(QStringLiteral("../" JOLTMATE_DATA_SUBDIR));
}

QString privateLibrary(const QString &fileName)
{
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QStringLiteral(".");
    // From /usr/bin, a file "libx.so" gives /usr/lib/joltmate/libx.so.
    return QDir::cleanPath(QDir(appDir).filePath(QStringLiteral("../lib/joltmate/") + fileName));
}

QString instanceLockFile()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString()
                             : QDir(runtime).filePath(QStringLiteral("com.joltmate.Joltmate.lock"));
}

QString autostartFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("autostart/com.joltmate.Joltmate.desktop"));
}

QString gnomeShellExtensionsDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("gnome-shell/extensions"));
}

} // namespace Paths
