#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

#include "App/WindowFactory.h"

class AppViewModel;
class ApplicationPresence;
class Permissions;
class QSystemTrayIcon;
class SettingsWindowObserver;
class TrayMenu;
class Updater;
class WindowList;
struct UpdateCheckResult;

// The program as the user meets it: the tray icon and its panel, the settings window and
// the updater, around the coordinator. Without a display only the updater runs. The windows
// come from their library, loaded when the first one is wanted.
class JoltmateApp : public QObject {
    Q_OBJECT

public:
    JoltmateApp(AppViewModel *viewModel, bool hasDisplay, QObject *parent = nullptr);
    ~JoltmateApp() override;

    // After the coordinator has started: the updater, then the tray icon (or, without a
    // tray, the settings window).
    void start();
    // Shows the settings window (raised when open) with a taskbar entry.
    void openSettings();

    bool hasTray() const;
    // The desktop's stand-in for the tray icon was clicked (GNOME Shell's top bar).
    void openPanelAt(QPoint point);
    // Explains what this session lacks for panic mode, and follows it while open.
    void showWelcomeWindow();

private:
    void showTrayIcon();
    static QString updateHeadline(const UpdateCheckResult &result);
    // The windows' library, loaded on the first call; null when it cannot be.
    WindowFactory *windowFactory();
    TrayPanelControl *panel();
    void showUpdateResult(const UpdateCheckResult &result);

    AppViewModel *m_viewModel;
    bool m_hasDisplay;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<ApplicationPresence> m_presence;
    std::unique_ptr<WindowList> m_windows;
    std::unique_ptr<SettingsWindowObserver> m_observer;
    WindowFactory *m_windowFactory = nullptr;
    bool m_windowLibraryFailed = false;
    MappedPages::Resident m_residentBeforeWindows;
    bool m_settingsHaveTray = true;
    std::unique_ptr<SettingsWindowControl> m_settings;
    std::unique_ptr<TrayPanelControl> m_panel;
    std::unique_ptr<Permissions> m_permissions;
    std::unique_ptr<WelcomeWindowControl> m_welcome;
    std::unique_ptr<TrayMenu> m_trayMenu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<UpdateNoticeControl> m_updateNotice;
    QUrl m_lastReleasePage;
};
