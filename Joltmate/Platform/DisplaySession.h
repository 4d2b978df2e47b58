#pragma once

#include <QString>

// The display the program runs on. Without one the triggers and the other actions keep
// working; the desktop actions say why they cannot.
namespace DisplaySession {

// Before the application object exists: probes the display the environment names and,
// when it cannot be opened, has Qt run without one (Qt would abort instead). Returns a
// note for the status line, empty when the display is in use.
QString chooseBeforeApplication();

// Last thing before the event loop runs: when the X server dies, Qt ends the process
// with exit(1), which would take the triggers with it; instead the process starts itself
// again, same arguments, without a display. `beforeRestart` runs first (it writes what is
// still held only in memory).
void restartHeadlessWhenLost(char **argv, void (*beforeRestart)());

} // namespace DisplaySession
