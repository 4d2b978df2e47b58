#pragma once

#include "App/ApplicationList.h"
#include "App/DeviceRuleBook.h"
#include "Config/AppConfig.h"
#include "Config/ConfigStore.h"
#include "Core/ActionEngine.h"
#include "Core/TriggerEngine.h"
#include "Core/TriggerSettings.h"
#include "Platform/PlatformServices.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class AppleScriptAction;
class DesktopNotifier;
class FileChooser;
class Desktop;
class Workspace;
class LockScreenAction;
class MotionSensorTrigger;
class OpenAppAction;
class PanicAction;
class ScreenshotAction;
class ShellScriptAction;
class SettlingClock;
class ShowDesktopAction;
class SleepGate;
class SoundAction;
class USBTrigger;

// Builds and wires the automation core, resolves every trigger to its action and offers
// the views their observable state.
class AppViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppConfig *config READ config CONSTANT)
    Q_PROPERTY(TriggerEngine *triggerEngine READ triggerEngine CONSTANT)
    Q_PROPERTY(DeviceRuleBook *deviceRules READ deviceRules CONSTANT)
    // The installed applications the Open App card offers.
    Q_PROPERTY(ApplicationList *applications READ applications CONSTANT)
    Q_PROPERTY(
        bool isPanicActive READ isPanicActive WRITE setIsPanicActive NOTIFY isPanicActiveChanged)
    Q_PROPERTY(QDateTime lastTriggerDate READ lastTriggerDate NOTIFY lastTriggerDateChanged)
    // The newest unattended run's failure, for the panel: the action's name, the failure's
    // text and when. Empty once a later run succeeds or the log is cleared.
    Q_PROPERTY(QString lastFailedAction READ lastFailedAction NOTIFY lastFailureChanged)
    Q_PROPERTY(QString lastFailure READ lastFailure NOTIFY lastFailureChanged)
    Q_PROPERTY(QDateTime lastFailureDate READ lastFailureDate NOTIFY lastFailureChanged)
    // "Test your slap": while on, slaps run nothing and are detected down to slapTestFloor;
    // each one's peak (its strongest sample inside its cooldown) is kept, newest first, the
    // last three, so the sensitivity can be set just under the weakest. Ends by itself
    // after slapTestDuration.
    Q_PROPERTY(bool slapTestMode READ slapTestMode WRITE setSlapTestMode NOTIFY slapTestModeChanged)
    Q_PROPERTY(QList<double> testedSlaps READ testedSlaps NOTIFY testedSlapsChanged)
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

    // The registered handler of an action class, or nullptr.
    template <typename Action> Action *handler() const
    {
        return static_cast<Action *>(
            m_actionEngine->handlers().value(Action::descriptor.type).get());
    }
    PanicAction *panicAction() const;
    SoundAction *soundAction() const;
    ShellScriptAction *shellScriptAction() const;
    AppleScriptAction *appleScriptAction() const;
    ScreenshotAction *screenshotAction() const;
    OpenAppAction *openAppAction() const;
    LockScreenAction *lockScreenAction() const;
    ShowDesktopAction *showDesktopAction() const;
    // The source of a trigger kind of TriggerCatalog, or nullptr.
    TriggerSource *triggerSource(const QString &kind) const { return m_triggerSources.value(kind); }
    MotionSensorTrigger *motionSensor() const { return m_motionSensor; }
    USBTrigger *usbTrigger() const { return m_usbTrigger; }
    DeviceRuleBook *deviceRules() const { return m_deviceRules; }
    ApplicationList *applications() const { return m_applications; }
    SleepGate *sleepGate() const { return m_sleepGate.get(); }

    bool isPanicActive() const { return m_isPanicActive; }
    void setIsPanicActive(bool active);
    // "Restore Windows", wherever it is offered: brings back what panic mode hid and the
    // volume, and ends panic mode.
    Q_INVOKABLE void restoreWindows();
    // Invalid until the first trigger event reaches the coordinator.
    QDateTime lastTriggerDate() const { return m_lastTriggerDate; }
    QString lastFailedAction() const { return m_lastFailedAction; }
    QString lastFailure() const { return m_lastFailure; }
    QDateTime lastFailureDate() const { return m_lastFailureDate; }
    TriggerSettings triggerSettings() const { return m_triggerSettings; }
    // Every assignment saves, also when nothing changed.
    void setTriggerSettings(const TriggerSettings &settings);

    // Asks the desktop's file chooser. request: save (bool), title, acceptLabel,
    // suggestedName, folder, nameFilters ("Audio files (*.mp3 *.wav)"); window: the
    // view's window, which the chooser belongs to. fileChoiceEnded answers with the id
    // returned here, always on a later turn.
    Q_INVOKABLE int chooseFile(const QVariantMap &request, QObject *window);
    static constexpr std::chrono::seconds slapTestDuration{60};
    // While testing, slaps down to the slider's lowest sensitivity are measured, also those
    // the sensitivity set now would not let trigger.
    static constexpr double slapTestFloor = 0.1;
    bool slapTestMode() const { return m_slapTestMode; }
    void setSlapTestMode(bool on);
    QList<double> testedSlaps() const { return m_testedSlaps; }
    // Just under the weakest of the tested slaps, within the slider's range; nothing
    // without a tested slap.
    Q_INVOKABLE void applyTestedSensitivity();
    static double sensitivityUnder(const QList<double> &peaks);
    // "Pause Detection for 1 Hour": detection off until the end, which is kept in the
    // settings so that a restart (or a new login) in between stays paused until then and
    // then switches detection on again. Switching detection on by any other way ends it.
    // An end further ahead than detectionPauseLength (the clock was set back) is cut to it.
    static constexpr std::chrono::hours detectionPauseLength{1};
    void pauseDetection(std::chrono::milliseconds length = detectionPauseLength);
    void resumeDetection();
    // Whether a timed pause is running (detection comes back on by itself).
    bool isDetectionPauseTimed() const;
    Q_INVOKABLE void tryAction(ActionType type);
    // Why the action (by its id, "panic") cannot work in this session, for its card; ""
    // when it can, or when only a run would tell.
    Q_INVOKABLE QString actionUnavailable(const QString &actionId) const;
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
    void lastFailureChanged();
    void triggerSettingsChanged();
    void slapTestModeChanged();
    void testedSlapsChanged();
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
    void setLastTriggerDate(const QDateTime &date);
    // Sets the timer to the stored end of the pause, or ends the pause when it has passed.
    void followDetectionPause();
    void setLastFailure(const QString &action, const QString &failure);
    void refreshPanicState();

    bool m_isPanicActive = false;
    QDateTime m_lastTriggerDate;
    QString m_lastFailedAction;
    QString m_lastFailure;
    QDateTime m_lastFailureDate;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<TriggerEngine> m_triggerEngine;
    std::unique_ptr<ActionEngine> m_actionEngine;
    ConfigStore m_configStore;
    TriggerSettings m_triggerSettings;
    // Owned by the trigger engine; kept here to report their state.
    QHash<QString, TriggerSource *> m_triggerSources;
    MotionSensorTrigger *m_motionSensor = nullptr;
    USBTrigger *m_usbTrigger = nullptr;
    DeviceRuleBook *m_deviceRules = nullptr;   // a child
    ApplicationList *m_applications = nullptr; // a child
    // Holds trigger events back around suspend and resume.
    std::unique_ptr<SleepGate> m_sleepGate;
    std::shared_ptr<DesktopNotifier> m_notifier;
    std::shared_ptr<FileChooser> m_fileChooser;
    bool m_slapTestMode = false;
    QList<double> m_testedSlaps;
    // The time of the slap m_testedSlaps starts with, whose peak may still rise.
    QDateTime m_testedSlapTime;
    // Its alarm ends the test; services.slapTestClock, else real time.
    std::shared_ptr<SettlingClock> m_slapTestClock;
    QTimer *m_pauseTimer = nullptr; // a child
    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<Desktop> m_desktop;
    int m_nextFileChoice = 1;
};
