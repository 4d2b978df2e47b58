#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// What the settings show of an application the user chose (a .desktop file, or a plain
// executable), and the applications installed for the user to choose from.
namespace ApplicationInfo {

// The application's own name in the user's language, "" when the file names none.
QString displayName(const QString &path);
// The desktop-file id (the file name without ".desktop"); "" for a plain executable or a
// file that is not an application.
QString identifier(const QString &path);

// One application the desktop's menus show.
struct InstalledApplication {
    QString id;   // desktop-file id: the path below applications/ with '/' turned into '-'
    QString path; // the .desktop file
    QString name; // in the user's language
    QIcon icon;   // null when the entry names none or the theme has none
};

// The data folders applications come from, most important first: the user's own
// (XDG_DATA_HOME), the Flatpak exports (the user's, then the system's) unless XDG_DATA_DIRS
// already names them, then XDG_DATA_DIRS.
QStringList applicationDataDirs();
// The desktop names of an XDG_CURRENT_DESKTOP value ("ubuntu:GNOME"), in its order.
QStringList desktopNames(const QString &currentDesktop);
// The session's, read from XDG_CURRENT_DESKTOP once.
QStringList currentDesktops();
// The applications of those folders for the session's language and desktop, sorted by name.
QList<InstalledApplication> installedApplications();
// The applications below <dir>/applications for each of dataDirs that the menus of the
// given desktops show; an id found in an earlier folder hides the same id in later ones.
QList<InstalledApplication> installedApplications(const QStringList &dataDirs,
                                                  const QString &locale,
                                                  const QStringList &desktops);

} // namespace ApplicationInfo
