#pragma once

#include <QString>

// A desktop where Joltmate reaches other applications' windows only through a component
// of its own that the user turns on once: GNOME Shell's extension on Wayland.
class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;

    struct Outcome {
        bool active = false; // it answers now
        QString text;        // for the user: done, what is left to do, or why it failed
    };

    // Why it is needed, for the welcome window's trust row.
    virtual QString neededText() const = 0;
    // The button that turns it on.
    virtual QString enableTitle() const = 0;
    // Installs it where the desktop does not find it and turns it on.
    virtual Outcome enable() = 0;
};
