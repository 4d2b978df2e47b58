#pragma once

#include "Platform/Desktop.h"

// KWin's "show desktop" mode over the session bus: read showingDesktop, ask for the
// opposite with showDesktop(bool). KWin ends the mode when the connection that asked for
// it leaves the bus, so this uses Joltmate's own connection, which lasts as long as it runs.
class KWinDesktop : public Desktop {
public:
    std::optional<QString> toggleShowingDesktop() override;
};
