#pragma once

#include "Platform/MappedPages.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class AppViewModel;
class LogStore;
class QQmlEngine;

// Opens the settings window: created on open with the General tab selected, destroyed
// with its QML engine when it closes, so a closed window costs next to nothing.
class SettingsWindow : public QObject {
    Q_OBJECT

public:
    SettingsWindow(AppViewModel *viewModel, LogStore *logStore, QObject *parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window, or raises it when it is open already. False, with the reason in
    // the log, when the window cannot be created.
    bool open();
    void close();
    bool isOpen() const { return m_window; }
    // Without a tray the window offers what only the tray's panel would: "Restore Windows"
    // while panic mode is on. True unless told otherwise.
    void setHasTray(bool hasTray);
    bool hasTray() const { return m_hasTray; }
    QQuickWindow *window() const { return m_window; }
    QQmlEngine *engine() const { return m_engine.get(); }
    // The file pages mapped before any window's code was: taken at the first opening
    // unless given here.
    void setResidentBeforeOpen(MappedPages::Resident resident)
    {
        m_residentBeforeOpen = std::move(resident);
    }

Q_SIGNALS:
    void closed();

private:
    AppViewModel *m_viewModel;
    LogStore *m_logStore;
    bool m_hasTray = true;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    // The file pages each read-only mapping had mapped before the window first opened.
    MappedPages::Resident m_residentBeforeOpen;
};
