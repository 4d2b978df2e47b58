// Renders the tray panel (detection on with a recent trigger, detection off, panic mode on, a
// failed run), the tray icon in each state on a dark and a light panel, its right-click menu
// (detection on, paused, panic mode on) and the welcome window (window control missing and granted)
// into PNG files. Run under the rig's X server: make screenshots.
#include "App/AppViewModel.h"
#include "App/TrayMenu.h"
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
#include <QMenu>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>

namespace {

// Spins the event loop for at least the given milliseconds instead of sleeping, because showing
// and painting a window happens through queued events. With nothing pending, processEvents returns
// at once and the loop simply goes round again until the time is up.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A null image counts as a failure just like an unwritable file, so a grab that yielded nothing is
// reported rather than passed over. QImage picks the format from the file name's suffix.
bool save(const QImage &image, const QString &file)
{
    if (image.isNull() || !image.save(file)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(file), image.width(), image.height());
    return true;
}

// The window must already be shown and settled, since this grabs what it renders at that moment.
bool save(QQuickWindow *window, const QString &file)
{
    return save(window->grabWindow(), file);
}

// Each state's icon at the tray's common sizes, on a dark panel (top) and a light one.
QImage trayIcons()
{
    using State = TrayMenu::State;
    const QList<State> states{State::active, State::paused, State::panic, State::noSensor};
    const int cell = 64;
    // Each state takes two cells side by side, one per icon size: four states give 64 * 4 * 2 =
    // 512 pixels across, and the two panels 128 down.
    QImage image(cell * int(states.size()) * 2, cell * 2, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The two fills together cover the whole image, which matters because a new QImage starts with
    // uninitialised pixels.
    painter.fillRect(0, 0, image.width(), cell, QColor(0x30, 0x30, 0x34));
    painter.fillRect(0, cell, image.width(), cell, QColor(0xf2, 0xf2, 0xf2));
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < states.size(); ++i) {
            const QIcon icon = TrayMenu::iconOf(states[i]);
            // The offsets centre each size in its 64 pixel row: (64 - 24) / 2 = 20 and (64 - 48) /
            // 2 = 8. For the second state the small icon starts at x = 136 and the large one at
            // 168.
            painter.drawPixmap(cell * 2 * i + 8, row * cell + 20, icon.pixmap(24, 24));
            painter.drawPixmap(cell * 2 * i + 40, row * cell + 8, icon.pixmap(48, 48));
        }
    }
    return image;
}

// Answers with fixed values, so the welcome shots don't depend on what the machine running them
// grants.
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

// A picture that can't be saved only clears the ok flag and the rest are still taken, while a
// welcome window that won't show ends the run at once. Both give exit code 1.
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
    // The panel gets plain pointers, so the view model and the updater are declared first and
    // outlive it.
    TrayPanel panel(&viewModel, updater.get());
    const QRect icon(1240, 0, 24, 24);
    bool ok = true;

    const auto shootPanel = [&](const QString &name) {
        panel.open(icon);
        settle(500);
        // The save stands left of && so that an earlier failure can't short-circuit it away.
        ok = save(panel.view(), QDir(out).filePath(name)) && ok;
        panel.dismiss();
    };
    // Dated three minutes back and handled before the first shot, so the panel has a recent
    // trigger to show.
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
    // Reported after the other panel shots, which would otherwise be taken with a failure already
    // recorded.
    viewModel.reportFailure(
        ActionType::lockScreen,
        ActionError{QStringLiteral("no screen locker answered: xdg-screensaver lock: exited with "
                                   "code 4; loginctl lock-session: not installed (package "
                                   "systemd)"),
                    {},
                    false},
        false);
    shootPanel(QStringLiteral("panel-failure.png"));

    ok = save(trayIcons(), QDir(out).filePath(QStringLiteral("tray-icons.png"))) && ok;
    TrayMenu trayMenu(&viewModel);
    const auto shootMenu = [&](const QString &name) {
        // popup() returns immediately, unlike exec(), which would block here until the menu
        // closed.
        trayMenu.menu()->popup(QPoint(1100, 30));
        settle(300);
        ok = save(trayMenu.menu()->grab().toImage(), QDir(out).filePath(name)) && ok;
        trayMenu.menu()->hide();
    };
    shootMenu(QStringLiteral("tray-menu.png"));
    trayMenu.pauseForAWhile();
    shootMenu(QStringLiteral("tray-menu-paused.png"));
    // Ends the pause first, so the next shot has panic mode as its only special state.
    trayMenu.resume();
    viewModel.setIsPanicActive(true);
    shootMenu(QStringLiteral("tray-menu-panic.png"));
    viewModel.setIsPanicActive(false);

    for (const bool trusted : {false, true}) {
        // Declared before the window that holds its address, so it is destroyed after it on each
        // pass.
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
        // The texts come straight from the GNOME integration, so the row can be drawn without a
        // GNOME session, and enable() does nothing but return a default outcome.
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
