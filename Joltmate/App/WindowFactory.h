#pragma once

#include "Platform/MappedPages.h"

#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class AccessGrant;
class AppViewModel;
class DesktopIntegration;
class LogStore;
class Permissions;
class Updater;

// The program's windows as the tray side drives them. They are drawn by Qt Quick and live,
// with it and the QML engine, in a library of their own that the program loads when the
// first window opens: a program sitting in the tray maps neither. The library sees the rest
// of the program through the symbols the executable exports to it.

class SettingsWindowControl {
public:
    virtual ~SettingsWindowControl() = default;
    // Shows the window, or raises it when open; false, with the reason in the log, when it
    // cannot be created.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual void setHasTray(bool hasTray) = 0;
};

class TrayPanelControl {
public:
    virtual ~TrayPanelControl() = default;
    virtual void toggle(const QRect &iconGeometry) = 0;
    virtual void open(const QRect &iconGeometry) = 0;
    virtual bool isOpen() const = 0;
    virtual void dismiss() = 0;
};

class WelcomeWindowControl {
public:
    virtual ~WelcomeWindowControl() = default;
    virtual bool show() = 0;
};

class UpdateNoticeControl {
public:
    virtual ~UpdateNoticeControl() = default;
    virtual bool show(const QString &message, const QString &details, const QUrl &releasePage) = 0;
};

class WindowFactory {
public:
    virtual ~WindowFactory() = default;
    // residentBefore: the file pages mapped before the library was loaded; once the window
    // closes, the pages read in since are given back.
    virtual std::unique_ptr<SettingsWindowControl>
    createSettingsWindow(AppViewModel *viewModel, LogStore *logStore,
                         const MappedPages::Resident &residentBefore) = 0;
    // settingsRequested: the panel's "Settings…".
    virtual std::unique_ptr<TrayPanelControl>
    createTrayPanel(AppViewModel *viewModel, Updater *updater, Permissions *permissions,
                    std::function<void()> settingsRequested) = 0;
    virtual std::unique_ptr<WelcomeWindowControl>
    createWelcomeWindow(Permissions *permissions, std::shared_ptr<AccessGrant> grant,
                        AppViewModel *viewModel,
                        std::shared_ptr<DesktopIntegration> integration) = 0;
    // releasePageRequested: the notice's "Open Release Page".
    virtual std::unique_ptr<UpdateNoticeControl>
    createUpdateNotice(std::function<void(const QUrl &)> releasePageRequested) = 0;
};

// The library's one entry: its factory, which lives as long as the library.
using WindowFactoryEntry = WindowFactory *(*)();
inline constexpr char windowFactoryEntryName[] = "joltmate_window_factory";
