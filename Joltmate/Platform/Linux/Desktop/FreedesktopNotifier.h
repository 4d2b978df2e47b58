#pragma once

#include "Platform/DesktopNotifier.h"

// org.freedesktop.Notifications on the session bus, which every desktop's notification
// daemon (GNOME Shell, Plasma, xfce4-notifyd, dunst, mako) serves.
class FreedesktopNotifier : public DesktopNotifier {
public:
    QCoro::Task<std::optional<QString>> notify(QString summary, QString body) override;
};
