#pragma once

#include <QMetaObject>
#include <QObject>

#include <chrono>

class ApplicationPresence;
class WindowList;

// Turns the program back into a tray-only one once the settings window has closed: after
// every window close it looks whether an ordinary titled window is still visible.
class SettingsWindowObserver : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds checkDelay{200};

    SettingsWindowObserver(WindowList *windows, ApplicationPresence *presence,
                           QObject *parent = nullptr);
    ~SettingsWindowObserver() override;

    // Never more than one subscription: a second call replaces the first.
    void beginObserving();
    void endObserving();
    bool isObserving() const { return bool(m_observation); }

private:
    void checkWindows();

    WindowList *m_windows;
    ApplicationPresence *m_presence;
    QMetaObject::Connection m_observation;
};
