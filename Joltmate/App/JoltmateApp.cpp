#include "App/JoltmateApp.h"

#include "App/AppViewModel.h"
#include "App/SettingsWindowObserver.h"
#include "App/TrayMenu.h"
#include "Config/AppConfig.h"
#include "Config/EnvironmentFile.h"
#include "Logging/LogStore.h"
#include "Platform/AccessGrant.h"
#include "Platform/ApplicationPresence.h"
#include "Platform/FeedFetch.h"
#include "Platform/Paths.h"
#include "Platform/Permissions.h"
#include "Platform/Platform.h"
#include "Platform/Updater.h"
#include "Platform/WindowList.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Updates/FeedUpdater.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLibrary>
#include <QLoggingCategory>
#include <QSystemTrayIcon>
#include <QTimer>

Q_LOGGING_CATEGORY(lcJoltmateApp, "com.joltmate.App")

namespace {

using namespace std::chrono_literals;

// The settings window is on screen by then; a close before it counts no more.
constexpr auto observeDelay = 500ms;

} // namespace

JoltmateApp::JoltmateApp(AppViewModel *viewModel, bool hasDisplay, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_hasDisplay(hasDisplay),
      m_updater(FeedUpdater::create(
          EnvironmentFile::environmentValues().value(QStringLiteral("UPDATE_FEED_URL")),
          Platform::createFeedFetch())),
      m_presence(std::make_unique<ApplicationPresence>())
{
    connect(m_updater.get(), &Updater::checkFinished, this, &JoltmateApp::showUpdateResult);
}

JoltmateApp::~JoltmateApp()
{
    // An open settings window is closed the way its close button does it, so it is not
    // destroyed while its owner still follows it.
    if (m_settings) {
        m_settings->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool JoltmateApp::hasTray() const
{
    return bool(m_trayIcon);
}

void JoltmateApp::start()
{
    m_updater->start();
    if (!m_hasDisplay)
        return;
    m_windows = Platform::createWindowList();
    m_observer = std::make_unique<SettingsWindowObserver>(m_windows.get(), m_presence.get());
    m_permissions = Platform::createPermissions();
    // Asked once the tray icon is up; the window shows on a later turn.
    const auto welcomeIfUntrusted = [this] {
        if (!m_permissions->canControlOtherWindows())
            QTimer::singleShot(0, this, &JoltmateApp::showWelcomeWindow);
    };
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        showTrayIcon();
        welcomeIfUntrusted();
        return;
    }
    if (Platform::desktopShowsTrayIcon()) {
        // GNOME without a tray: Joltmate's Shell extension shows the icon in the top bar
        // and asks for the panel over the bus (openPanelAt).
        qCInfo(lcJoltmateApp) << "No system tray: GNOME Shell's top bar shows the icon";
        welcomeIfUntrusted();
        return;
    }
    welcomeIfUntrusted();
    // GNOME without its AppIndicator extension, a bare window manager: the settings window
    // is the way in, and launching Joltmate again opens it again.
    qCWarning(lcJoltmateApp) << "No system tray is available: the settings window opens "
                                "instead; closing it leaves Joltmate running, launching it "
                                "again opens it again";
    m_settingsHaveTray = false;
    openSettings();
}

WindowFactory *JoltmateApp::windowFactory()
{
    if (m_windowFactory || m_windowLibraryFailed)
        return m_windowFactory;
    // What a closed settings window gives back is what was read in since this moment.
    m_residentBeforeWindows = MappedPages::residentFilePages();
    // Kept loaded for the program's life: the windows' objects come and go, their code stays.
    QLibrary library(Paths::privateLibrary(QStringLiteral("joltmate-windows.so")));
    const auto entry =
        reinterpret_cast<WindowFactoryEntry>(library.resolve(windowFactoryEntryName));
    m_windowFactory = entry ? entry() : nullptr;
    if (!m_windowFactory) {
        m_windowLibraryFailed = true;
        qCCritical(lcJoltmateApp).noquote()
            << "Cannot load the windows' library:" << library.errorString()
            << "- no window can open; the triggers and actions keep working";
    }
    return m_windowFactory;
}

TrayPanelControl *JoltmateApp::panel()
{
    if (!m_panel) {
        WindowFactory *factory = windowFactory();
        if (!factory)
            return nullptr;
        m_panel = factory->createTrayPanel(m_viewModel, m_updater.get(), m_permissions.get(),
                                           [this] { openSettings(); });
    }
    return m_panel.get();
}

void JoltmateApp::openPanelAt(QPoint point)
{
    // The extension may have been turned on after the start (the welcome window's button):
    // its icon shows then, and the panel is made at its first click.
    if (m_trayIcon || !m_windows)
        return;
    if (TrayPanelControl *panel = this->panel())
        panel->toggle(QRect(point, QSize(1, 1)));
}

void JoltmateApp::showTrayIcon()
{
    // The panel, and the windows' library, wait for the first click.
    m_trayMenu = std::make_unique<TrayMenu>(m_viewModel);
    m_trayIcon = std::make_unique<QSystemTrayIcon>(m_trayMenu->icon());
    // Picture and tooltip follow the state: panic mode, paused, no sensor.
    const auto update = [this] {
        m_trayIcon->setIcon(m_trayMenu->icon());
        m_trayIcon->setToolTip(m_trayMenu->toolTip());
    };
    update();
    connect(m_trayMenu.get(), &TrayMenu::stateChanged, m_trayIcon.get(), update);
    connect(m_trayMenu.get(), &TrayMenu::settingsRequested, this, &JoltmateApp::openSettings);
    connect(m_trayMenu.get(), &TrayMenu::quitRequested, this, &QCoreApplication::quit,
            Qt::QueuedConnection);
    // A right click (XEmbed) or the host's menu request (StatusNotifierItem) shows it.
    m_trayIcon->setContextMenu(m_trayMenu->menu());
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A right click (Context) shows the menu instead.
                if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
                    return;
                TrayPanelControl *panel = this->panel();
                if (!panel)
                    return;
                if (reason == QSystemTrayIcon::Trigger)
                    panel->toggle(m_trayIcon->geometry());
                // A quick second click arrives as a double click: it opens a closed panel
                // rather than being lost.
                else if (!panel->isOpen())
                    panel->open(m_trayIcon->geometry());
            });
    connect(m_trayIcon.get(), &QSystemTrayIcon::messageClicked, this, [this] {
        if (m_lastReleasePage.isValid())
            QDesktopServices::openUrl(m_lastReleasePage);
    });
    m_trayIcon->show();
    qCInfo(lcJoltmateApp) << "Tray icon shown";
}

void JoltmateApp::showWelcomeWindow()
{
    if (!m_welcome) {
        WindowFactory *factory = windowFactory();
        if (!factory)
            return;
        m_welcome = factory->createWelcomeWindow(m_permissions.get(), Platform::createAccessGrant(),
                                                 m_viewModel, Platform::createDesktopIntegration());
    }
    m_welcome->show();
}

void JoltmateApp::openSettings()
{
    if (!m_windows) {
        qCInfo(lcJoltmateApp) << "No display: the settings window cannot open";
        return;
    }
    if (!m_settings) {
        WindowFactory *factory = windowFactory();
        if (!factory)
            return;
        m_settings = factory->createSettingsWindow(m_viewModel, &LogStore::shared(),
                                                   m_residentBeforeWindows);
        m_settings->setHasTray(m_settingsHaveTray);
    }
    m_presence->setActivationPolicy(ActivationPolicy::regular);
    m_settings->open();
    if (m_panel)
        m_panel->dismiss();
    QTimer::singleShot(observeDelay, m_observer.get(), &SettingsWindowObserver::beginObserving);
}

// The result's headline in the user's language; the updater's own message, which the journal
// keeps, is English. A failure's technical reason stays as the updater gives it.
QString JoltmateApp::updateHeadline(const UpdateCheckResult &result)
{
    switch (result.kind) {
    case UpdateCheckResult::Kind::newerVersion:
        return tr("Joltmate %1 is available").arg(result.version);
    case UpdateCheckResult::Kind::upToDate:
        return tr("Joltmate is up to date");
    case UpdateCheckResult::Kind::notConfigured:
        return tr("Joltmate cannot check for updates: no update feed address is configured.");
    case UpdateCheckResult::Kind::failed:
        break;
    }
    const QString prefix = QStringLiteral("Could not check for updates: ");
    if (!result.message.startsWith(prefix))
        return result.message;
    return tr("Could not check for updates: %1").arg(result.message.mid(prefix.size()));
}

void JoltmateApp::showUpdateResult(const UpdateCheckResult &result)
{
    // Automatic checks speak only of a newer version; the log has the rest.
    if (!result.requestedByUser && result.kind != UpdateCheckResult::Kind::newerVersion)
        return;
    const bool newer = result.kind == UpdateCheckResult::Kind::newerVersion;
    m_lastReleasePage = newer ? result.releasePage : QUrl();
    QString text = result.notes;
    if (newer)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
                tr("Click to open its release page.");
    if (m_trayIcon) {
        const auto icon = result.kind == UpdateCheckResult::Kind::failed
                              ? QSystemTrayIcon::Warning
                              : QSystemTrayIcon::Information;
        m_trayIcon->showMessage(updateHeadline(result), newer ? text : QString(), icon);
        return;
    }
    if (!m_hasDisplay || !newer)
        return;
    // Without a tray a newer version still has to reach the user.
    if (!m_updateNotice) {
        WindowFactory *factory = windowFactory();
        if (!factory)
            return;
        m_updateNotice =
            factory->createUpdateNotice([](const QUrl &page) { QDesktopServices::openUrl(page); });
    }
    m_updateNotice->show(updateHeadline(result), result.notes, result.releasePage);
}
