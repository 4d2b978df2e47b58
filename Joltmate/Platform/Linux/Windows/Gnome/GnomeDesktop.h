#pragma once

#include "Platform/Desktop.h"

#include <memory>

class GnomeShellExtension;

// "Show desktop" on GNOME Shell, which has no such mode of its own: Joltmate's Shell
// extension minimises the windows of the current workspace and, on the way back, restores
// exactly those and the window that had the focus.
class GnomeDesktop : public Desktop {
public:
    explicit GnomeDesktop(std::shared_ptr<GnomeShellExtension> extension);

    std::optional<QString> toggleShowingDesktop() override;

private:
    std::shared_ptr<GnomeShellExtension> m_extension;
};
