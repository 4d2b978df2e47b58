#pragma once

#include <QIcon>
#include <QObject>

#include <chrono>
#include <memory>

class AppViewModel;
class QAction;
class QMenu;

// The tray icon's picture, tooltip and right-click menu, following the coordinator's state:
// panic mode on, detection paused, no accelerometer. The menu pauses detection for an hour
// through the same setting the General tab switches; the coordinator keeps its end.
class TrayMenu : public QObject {
    Q_OBJECT

public:
    enum class State { active, paused, panic, noSensor };
    Q_ENUM(State)

    explicit TrayMenu(AppViewModel *viewModel,
                      std::chrono::milliseconds pauseLength = std::chrono::hours(1),
                      QObject *parent = nullptr);
    ~TrayMenu() override;

    State state() const;
    QIcon icon() const { return iconOf(state()); }
    QString toolTip() const;
    QMenu *menu() const { return m_menu.get(); }
    // Whether the hour's pause is running (detection comes back on by itself).
    bool isTimedPause() const;

    static QIcon iconOf(State state);

    void pauseForAWhile();
    void resume();

Q_SIGNALS:
    // Picture or tooltip to show again.
    void stateChanged();
    void settingsRequested();
    void quitRequested();

private:
    void update();

    AppViewModel *m_viewModel;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_pause;
    QAction *m_restore;
    std::chrono::milliseconds m_pauseLength;
};
