#pragma once

#include <QString>

// Every path the program reads or writes comes from here, so tests can point HOME and
// the XDG folders at a temporary directory.
namespace Paths {

// Sets HOME from the password database when the login left it out; main() calls it before
// any thread starts, the path functions again in case it did not.
void ensureHome();

// The per-user data folder, "Joltmate" inside the generic data location; created here,
// errors ignored.
QString applicationSupportDirectory();
QString desktopDirectory();
// The settings file behind AppConfig.
QString settingsFile();
// Installed data (sounds, .env): share/joltmate beside the executable's bin/.
QString resourcesDirectory();
// One of the program's own libraries (the windows, the network, the media backend), loaded
// when first needed: lib/joltmate beside the executable's bin/.
QString privateLibrary(const QString &fileName);
// The lock that keeps one instance per user, in the runtime folder ($XDG_RUNTIME_DIR);
// empty when there is none.
QString instanceLockFile();
// The desktop's autostart entry for Joltmate: $XDG_CONFIG_HOME/autostart.
QString autostartFile();
// Where GNOME Shell finds the user's own extensions: $XDG_DATA_HOME/gnome-shell/extensions.
QString gnomeShellExtensionsDirectory();

} // namespace Paths
