#pragma once

#include "Config/AppConfig.h"
#include "Config/ConfigStore.h"
#include "Core/ActionEngine.h"
#include "Core/TriggerEngine.h"
#include "Core/TriggerSettings.h"

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

class AccelerometerDevice;
class AppleScriptAction;
class AudioOutput;
class Desktop;
class DesktopNotifier;
class DeviceRegistry;
class FileChooser;
class LockScreenAction;
class MotionSensorTrigger;
class OpenAppAction;
class OutputVolume;
class PanicAction;
class ScreenCapture;
class ScreenshotAction;
class ScriptEngine;
class SessionLock;
class ShellScriptAction;
class ShowDesktopAction;
class SleepGate;
class SleepMonitor;
class SoundAction;
class USBTrigger;
class Workspace;

// The platform objects the coordinator hands to its sources and handlers.
struct PlatformServices {
    std::shared_ptr<AccelerometerDevice> accelerometer;
    std::shared_ptr<DeviceRegistry> deviceRegistry;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<OutputVolume> outputVolume;
    std::shared_ptr<ScreenCapture> screenCapture;
    std::shared_ptr<SessionLock> sessionLock;
    std::shared_ptr<Desktop> desktop;
    std::shared_ptr<AudioOutput> audioOutput;
    std::shared_ptr<ScriptEngine> scriptEngine;
    std::shared_ptr<SleepMonitor> sleepMonitor;
    // Failed runs are told through it; none: they are only logged.
    std::shared_ptr<DesktopNotifier> notifier;
    // The desktop's file chooser; none: the views show their own.
    std::shared_ptr<FileChooser> fileChooser;

    // The real facilities of this system.
    static PlatformServices system();
};

// Builds and wires the automation core, resolves every trigger to its action and offers
// the views their observable state.
class AppViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppConfig *config READ config CONSTANT)
    Q_PROPERTY(TriggerEngine *triggerEngine READ triggerEngine CONSTANT)
    Q_PROPERTY(
        bool isPanicActive READ isPanicActive WRITE setIsPanicActive NOTIFY isPanicActiveChanged)
    Q_PROPERTY(QDateTime lastTriggerDate READ lastTriggerDate NOTIFY lastTriggerDateChanged)
    Q_PROPERTY(TriggerSettings triggerSettings READ triggerSettings WRITE setTriggerSettings NOTIFY
                   triggerSettingsChanged)

public:
    explicit AppViewModel(PlatformServices services = PlatformServices::system(),
                          QObject *parent = nullptr);
    ~AppViewModel() override;

    AppConfig *config() const { return m_config.get(); }
    TriggerEngine *triggerEngine() const { return m_triggerEngine.get(); }
    ActionEngine *actionEngine() const { return m_actionEngine.get(); }
    ConfigStore &configStore() { return m_configStore; }

    PanicAction *panicAction() const { return m_panicAction.get(); }
    SoundAction *soundAction() const { return m_soundAction.get(); }
    ShellScriptAction *shellScriptAction() const { return m_shellScriptAction.get(); }
    AppleScriptAction *appleScriptAction() const { return m_appleScriptAction.get(); }
    ScreenshotAction *screenshotAction() const { return m_screenshotAction.get(); }
    OpenAppAction *openAppAction() const { return m_openAppAction.get(); }
    LockScreenAction *lockScreenAction() const { return m_lockScreenAction.get(); }
    ShowDesktopAction *showDesktopAction() const { return m_showDesktopAction.get(); }
    MotionSensorTrigger *motionSensor() const { return m_motionSensor; }
    USBTrigger *usbTrigger() const { return m_usbTrigger; }
    SleepGate *sleepGate() const { return m_sleepGate.get(); }

    bool isPanicActive() const { return m_isPanicActive; }
    void setIsPanicActive(bool active);
    // "Restore Windows", wherever it is offered: brings back what panic mode hid and the
    // volume, and ends panic mode.
    Q_INVOKABLE void restoreWindows();
    // Invalid until the first trigger event reaches the coordinator.
    QDateTime lastTriggerDate() const { return m_lastTriggerDate; }
    TriggerSettings triggerSettings() const { return m_triggerSettings; }
    // Every assignment saves, also when nothing changed.
    void setTriggerSettings(const TriggerSettings &settings);

    // Asks the desktop's file chooser. request: save (bool), title, acceptLabel,
    // suggestedName, folder, nameFilters ("Audio files (*.mp3 *.wav)"); window: the
    // view's window, which the chooser belongs to. fileChoiceEnded answers with the id
    // returned here, always on a later turn.
    Q_INVOKABLE int chooseFile(const QVariantMap &request, QObject *window);
    Q_INVOKABLE void tryAction(ActionType type);
    Q_INVOKABLE void setSoundFile(const QString &path);
    Q_INVOKABLE void setShellScriptPath(const QString &path);
    Q_INVOKABLE void setAppleScriptSource(bool isFile, const QString &filePath,
                                          const QString &inlineText);
    Q_INVOKABLE void setOpenApp(const QString &path, const QString &bundleID);

    // The action engine's resolver: records and logs the trigger, returns what to run.
    QList<ActionType> handleTrigger(const TriggerEvent &event);
    std::optional<ActionType> resolveAction(const TriggerEvent &event) const;

    // One line per source: whether it started, with which backend, or why not.
    QString sourcesStatus() const;
    // After access to the accelerometer was granted: the slap source does not try again by
    // itself once it could not open the device, so start it now if detection is on.
    void retrySlapSource();

Q_SIGNALS:
    void isPanicActiveChanged();
    void lastTriggerDateChanged();
    void triggerSettingsChanged();
    // outcome: 0 chosen (path set), 1 cancelled, 2 no desktop chooser (reason says why).
    void fileChoiceEnded(int requestId, int outcome, const QString &path, const QString &reason);
    // After a run started by tryAction() has ended.
    void tryActionFinished(ActionType type);
    // The same run's outcome: failure empty when it ran, else the failure's text.
    void tryActionOutcome(ActionType type, bool succeeded, const QString &failure);

public:
    // A failed run, seen by the user: an error entry in the activity log (unless the
    // handler wrote one) and, when the setting allows, a desktop notification.
    void reportFailure(ActionType type, const ActionError &error, bool tried);
    // The log source of a run of type; a try says so.
    QString logSource(ActionType type, bool tried) const;

private:
    void syncActionsWithConfig();
    void setLastTriggerDate(const QDateTime &date);
    void refreshPanicState();

    bool m_isPanicActive = false;
    QDateTime m_lastTriggerDate;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<TriggerEngine> m_triggerEngine;
    std::unique_ptr<ActionEngine> m_actionEngine;
    ConfigStore m_configStore;
    std::shared_ptr<PanicAction> m_panicAction;
    std::shared_ptr<SoundAction> m_soundAction;
    std::shared_ptr<ShellScriptAction> m_shellScriptAction;
    std::shared_ptr<AppleScriptAction> m_appleScriptAction;
    std::shared_ptr<ScreenshotAction> m_screenshotAction;
    std::shared_ptr<OpenAppAction> m_openAppAction;
    std::shared_ptr<LockScreenAction> m_lockScreenAction;
    std::shared_ptr<ShowDesktopAction> m_showDesktopAction;
    TriggerSettings m_triggerSettings;
    // Owned by the trigger engine; kept here to report their state.
    MotionSensorTrigger *m_motionSensor = nullptr;
    USBTrigger *m_usbTrigger = nullptr;
    // Holds trigger events back around suspend and resume.
    std::unique_ptr<SleepGate> m_sleepGate;
    std::shared_ptr<DesktopNotifier> m_notifier;
    std::shared_ptr<FileChooser> m_fileChooser;
    int m_nextFileChoice = 1;
};
