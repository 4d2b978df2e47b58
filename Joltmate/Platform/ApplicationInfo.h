#pragma once

#include <QString>

// What the settings show of an application the user chose (a .desktop file, or a plain
// executable).
namespace ApplicationInfo {

// The application's own name in the user's language, "" when the file names none.
QString displayName(const QString &path);
// The desktop-file id (the file name without ".desktop"); "" for a plain executable or a
// file that is not an application.
QString identifier(const QString &path);

} // namespace ApplicationInfo
