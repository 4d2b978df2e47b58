#pragma once

#include "Platform/ScreenCapture.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <chrono>

// Screenshots in a Wayland session, through the desktop portal
// (org.freedesktop.portal.Screenshot, non-interactive). The portal answers with one
// picture of all outputs; it is cut into one file per screen by the screens' geometry,
// so the files are the same as on X11. The portal's answer is the permission: a refusal
// (GNOME asks once) is a denied capture.
class PortalScreenCapture : public ScreenCapture {
public:
    // How long the portal may take, including a permission dialog the user must answer.
    static constexpr std::chrono::seconds answerTimeout{60};

    bool hasPermission() override { return true; }
    void requestPermission() override {}
    int screenCount() override;
    QCoro::Task<CaptureResult> capture(QStringList paths) override;

    // The part of the whole-desktop picture that shows each screen, in screen order;
    // the picture may be in device pixels, larger than the logical geometry.
    static QList<QImage> cut(const QImage &whole, const QList<QRect> &screens);
};
