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
    // How long the portal may take, including the permission dialog GNOME shows at the
    // first screenshot ("Allow Applications to Take Screenshots?"). xdg-desktop-portal 1.16
    // gives up on that dialog after D-Bus's default 25 s and then never answers the request
    // at all: waiting longer than the portal itself would only hide the failure.
    static constexpr std::chrono::seconds defaultAnswerTimeout{30};

    explicit PortalScreenCapture(std::chrono::milliseconds answerTimeout = defaultAnswerTimeout)
        : m_answerTimeout(answerTimeout)
    {}

    bool hasPermission() override { return true; }
    void requestPermission() override {}
    int screenCount() override;
    QCoro::Task<CaptureResult> capture(QStringList paths) override;

    // The part of the whole-desktop picture that shows each screen, in screen order;
    // the picture may be in device pixels, larger than the logical geometry.
    static QList<QImage> cut(const QImage &whole, const QList<QRect> &screens);

private:
    std::chrono::milliseconds m_answerTimeout;
};
