#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

class AppViewModel;
class ApplicationPresence;
class Permissions;
class QSystemTrayIcon;
class SettingsWindow;
class SettingsWindowObserver;
class TrayMenu;
class TrayPanel;
class UpdateNoticeWindow;
class WelcomeWindow;
class Updater;
class WindowList;
struct UpdateCheckResult;

// The program as the user meets it: the tray icon and its panel, the settings window and
// the updater, around the coordinator. Without a display only the updater runs.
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
    void createPanel();
    void showUpdateResult(const UpdateCheckResult &result);

    AppViewModel *m_viewModel;
    bool m_hasDisplay;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<ApplicationPresence> m_presence;
    std::unique_ptr<WindowList> m_windows;
    std::unique_ptr<SettingsWindowObserver> m_observer;
    std::unique_ptr<SettingsWindow> m_settings;
    std::unique_ptr<TrayPanel> m_panel;
    std::unique_ptr<Permissions> m_permissions;
    std::unique_ptr<WelcomeWindow> m_welcome;
    std::unique_ptr<TrayMenu> m_trayMenu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<UpdateNoticeWindow> m_updateNotice;
    QUrl m_lastReleasePage;
};
