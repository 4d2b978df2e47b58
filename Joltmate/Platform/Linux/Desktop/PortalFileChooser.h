#pragma once

#include "Platform/FileChooser.h"

// The XDG desktop portal's FileChooser (org.freedesktop.portal.FileChooser): the dialog of
// the desktop in use (GNOME's, KDE's, the GTK one under wlroots and XFCE), also from a
// sandbox. Without a portal the answer is "unavailable" and the caller shows its own.
class PortalFileChooser : public FileChooser {
public:
    QCoro::Task<FileChoice> choose(FileChoiceRequest request) override;
};
