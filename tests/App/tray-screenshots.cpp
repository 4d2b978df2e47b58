// Renders the tray panel (detection on with a recent trigger, detection off, panic mode on)
// and the welcome window (window control missing and granted) into PNG files. Run under the
// rig's X server: make screenshots.
#include "App/AppViewModel.h"
#include "Platform/AccessGrant.h"
#include "Platform/DesktopIntegration.h"
#include "Platform/FeedFetch.h"
#include "Platform/Linux/Windows/Gnome/GnomeShellIntegration.h"
#include "Platform/Permissions.h"
#include "Platform/Platform.h"
#include "Platform/Updater.h"
#include "Translations.h"
#include "Updates/FeedUpdater.h"
#include "Views/TrayPanel.h"
#include "Views/WelcomeWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>

namespace {

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(QQuickWindow *window, const QString &file)
{
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(file)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(file), image.width(), image.height());
    return true;
}

class ShownPermissions : public Permissions {
public:
    bool trusted = false;
    bool canControlOtherWindows() override { return trusted; }
    AccelerometerDevice::Access accelerometerAccess() override
    {
        return AccelerometerDevice::Access::denied;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Translations::install(&app);
    QApplication::setApplicationName(QStringLiteral("Joltmate"));
    QApplication::setApplicationVersion(QStringLiteral(JOLTMATE_VERSION));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    AppViewModel viewModel;
    const std::unique_ptr<Updater> updater =
        FeedUpdater::create(QString(), Platform::createFeedFetch());
    TrayPanel panel(&viewModel, updater.get());
    const QRect icon(1240, 0, 24, 24);
    bool ok = true;

    const auto shootPanel = [&](const QString &name) {
        panel.open(icon);
        settle(500);
        ok = save(panel.view(), QDir(out).filePath(name)) && ok;
        panel.dismiss();
    };
    viewModel.handleTrigger(
        TriggerEvent{TriggerType::slap, QDateTime::currentDateTimeUtc().addSecs(-180), {}});
    viewModel.config()->setDetectionEnabled(true);
    shootPanel(QStringLiteral("panel-detection-on.png"));
    viewModel.config()->setDetectionEnabled(false);
    shootPanel(QStringLiteral("panel-detection-off.png"));
    viewModel.config()->setDetectionEnabled(true);
    viewModel.setIsPanicActive(true);
    shootPanel(QStringLiteral("panel-panic.png"));
    viewModel.setIsPanicActive(false);

    for (const bool trusted : {false, true}) {
        ShownPermissions permissions;
        permissions.trusted = trusted;
        WelcomeWindow welcome(&permissions, Platform::createAccessGrant());
        if (!welcome.show())
            return 1;
        settle(500);
        ok = save(welcome.view(),
                  QDir(out).filePath(trusted ? QStringLiteral("welcome-granted.png")
                                             : QStringLiteral("welcome-missing.png"))) &&
             ok;
        welcome.close();
    }
    // GNOME on Wayland before its extension is on: the trust row offers to turn it on.
    class ShownIntegration : public DesktopIntegration {
    public:
        QString neededText() const override { return GnomeShellIntegration::neededSentence(); }
        QString enableTitle() const override { return GnomeShellIntegration::buttonTitle(); }
        Outcome enable() override { return {}; }
    };
    ShownPermissions untrusted;
    WelcomeWindow gnome(&untrusted, Platform::createAccessGrant(), nullptr,
                        std::make_shared<ShownIntegration>());
    if (!gnome.show())
        return 1;
    settle(500);
    ok = save(gnome.view(), QDir(out).filePath(QStringLiteral("welcome-gnome.png"))) && ok;
    gnome.close();
    return ok ? 0 : 1;
}
