#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The launch-relevant keys of a freedesktop .desktop file's [Desktop Entry] group.
struct DesktopEntry {
    QString id; // file name without ".desktop"
    QString type;
    QString name;
    QMap<QString, QString> localizedNames; // Name[locale] by locale
    QString icon;
    QString exec;
    QString path; // working directory
    QString startupWMClass;
    bool terminal = false;      // runs inside a terminal emulator
    bool startupNotify = false; // the application ends its own startup sequence
    bool hidden = false;        // Hidden=true: as good as deleted
    bool noDisplay = false;     // NoDisplay=true: kept out of menus
    QString tryExec;            // a program that must exist for the entry to be shown
    // The desktops (XDG_CURRENT_DESKTOP's names, "GNOME", "KDE") whose menus alone show it,
    // and those whose menus leave it out. An OnlyShowIn key, even an empty one, hides the
    // entry from every desktop it does not name.
    bool hasOnlyShowIn = false;
    QStringList onlyShowIn;
    QStringList notShowIn;

    // Whether the menus of a session whose XDG_CURRENT_DESKTOP names these desktops (in its
    // order) show the entry: the first name found in OnlyShowIn or NotShowIn decides;
    // names are compared case-sensitively.
    bool shownIn(const QStringList &currentDesktops) const;

    // Name= for the given POSIX locale (lang_COUNTRY@MODIFIER), tried as lang_COUNTRY@MODIFIER,
    // lang_COUNTRY, lang@MODIFIER, lang; else the plain Name=.
    QString localizedName(const QString &locale) const;

    // Nullopt with *error set when the file cannot be read or is not an application.
    static std::optional<DesktopEntry> load(const QString &filePath, QString *error);

    // The Exec line split into program and arguments without a shell, with the field
    // codes expanded for a launch without files; nullopt with *error on a malformed line.
    static std::optional<QStringList> commandLine(const QString &exec, const QString &icon,
                                                  const QString &name, const QString &filePath,
                                                  QString *error);
};
