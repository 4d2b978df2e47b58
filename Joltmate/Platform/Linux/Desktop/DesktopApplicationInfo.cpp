#include "Platform/ApplicationInfo.h"
#include "Platform/Linux/Desktop/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>

namespace {

// The locale whose messages the user reads, looked up as freedesktop.org desktop entries do.
QString messagesLocale()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

// A folder list from a colon-separated variable, empty parts and relative paths dropped
// (the Base Directory rules ignore them).
QStringList absoluteDirs(const QString &value)
{
    QStringList dirs;
    for (const QString &dir : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    }
    return dirs;
}

// TryExec names a program by absolute path or by a name looked up on PATH.
bool tryExecFound(const QString &tryExec)
{
    if (tryExec.isEmpty())
        return true;
    if (QDir::isAbsolutePath(tryExec)) {
        const QFileInfo info(tryExec);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

QIcon iconFor(const QString &icon)
{
    if (icon.isEmpty())
        return {};
    if (QDir::isAbsolutePath(icon))
        return QFileInfo::exists(icon) ? QIcon(icon) : QIcon();
    // Some entries name a themed icon with its file extension.
    QString name = icon;
    for (const char *extension : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(extension))) {
            name.chop(4);
            break;
        }
    }
    return QIcon::fromTheme(name);
}

} // namespace

namespace ApplicationInfo {

QString displayName(const QString &path)
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return {};
    QString error;
    const std::optional<DesktopEntry> entry = DesktopEntry::load(path, &error);
    return entry ? entry->localizedName(messagesLocale()) : QString();
}

QString identifier(const QString &path)
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return {};
    QString error;
    const std::optional<DesktopEntry> entry = DesktopEntry::load(path, &error);
    return entry ? entry->id : QString();
}

QStringList applicationDataDirs()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QStringList systemDirs = absoluteDirs(qEnvironmentVariable("XDG_DATA_DIRS"));
    if (systemDirs.isEmpty())
        systemDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // Flatpak's own login script puts its exports in front of the system folders; a
    // session started without it still has them.
    QStringList flatpak;
    for (const QString &exports :
         {QDir::homePath() + QStringLiteral("/.local/share/flatpak/exports/share"),
          QStringLiteral("/var/lib/flatpak/exports/share")}) {
        if (!systemDirs.contains(exports))
            flatpak << exports;
    }
    QStringList dirs{QDir::cleanPath(dataHome)};
    for (const QString &dir : flatpak + systemDirs) {
        if (!dirs.contains(dir))
            dirs << dir;
    }
    return dirs;
}

QStringList desktopNames(const QString &currentDesktop)
{
    return currentDesktop.split(u':', Qt::SkipEmptyParts);
}

QStringList currentDesktops()
{
    // Set by the login manager before the session starts; it does not change while it runs.
    static const QStringList desktops = desktopNames(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    return desktops;
}

QList<InstalledApplication> installedApplications()
{
    return installedApplications(applicationDataDirs(), messagesLocale(), currentDesktops());
}

QList<InstalledApplication> installedApplications(const QStringList &dataDirs,
                                                  const QString &locale,
                                                  const QStringList &desktops)
{
    QSet<QString> seen;
    QList<InstalledApplication> applications;
    for (const QString &dataDir : dataDirs) {
        const QString root = dataDir + QStringLiteral("/applications");
        QStringList files;
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            files << it.next();
        files.sort(); // one order whatever the file system's
        for (const QString &file : std::as_const(files)) {
            QString id = QDir(root).relativeFilePath(file);
            id.chop(8); // ".desktop"
            id.replace(u'/', u'-');
            // The first folder's entry stands for the id, even a hidden or broken one.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            QString error;
            const std::optional<DesktopEntry> entry = DesktopEntry::load(file, &error);
            if (!entry || entry->hidden || entry->noDisplay || !entry->shownIn(desktops) ||
                !tryExecFound(entry->tryExec))
                continue;
            const QString name = entry->localizedName(locale);
            if (name.isEmpty())
                continue;
            applications.append({id, file, name, iconFor(entry->icon)});
        }
    }
    std::sort(applications.begin(), applications.end(),
              [](const InstalledApplication &a, const InstalledApplication &b) {
                  const int order = QString::localeAwareCompare(a.name, b.name);
                  return order != 0 ? order < 0 : a.id < b.id;
              });
    return applications;
}

} // namespace ApplicationInfo
