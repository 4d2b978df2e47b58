#include "App/AppViewModel.h"

#include "Actions/ActionCatalog.h"
#include "Actions/AppleScriptAction.h"
#include "Actions/LockScreenAction.h"
#include "Actions/OpenAppAction.h"
#include "Actions/PanicAction.h"
#include "Actions/ScreenshotAction.h"
#include "Actions/ShellScriptAction.h"
#include "Actions/ShowDesktopAction.h"
#include "Actions/SoundAction.h"
#include "Core/USBDevice.h"
#include "Logging/LogStore.h"
#include "Platform/Desktop.h"
#include "Platform/DesktopNotifier.h"
#include "Platform/FileChooser.h"
#include "Platform/Workspace.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/SettlingClock.h"
#include "Triggers/SleepGate.h"
#include "Triggers/TriggerCatalog.h"
#include "Triggers/USBTrigger.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcCoordinator, "com.joltmate.AppViewModel")

namespace {

QString triggerText(TriggerType type)
{
    switch (type) {
    case TriggerType::slap:
        return QStringLiteral("Slap");
    case TriggerType::usbConnect:
        return QStringLiteral("USB connected");
    case TriggerType::usbDisconnect:
        return QStringLiteral("USB disconnected");
    }
    return {};
}

} // namespace

AppViewModel::AppViewModel(PlatformServices services, QObject *parent)
    : QObject(parent), m_isPanicActive(false),
      m_config(std::make_unique<AppConfig>(services.loginItem)),
      m_triggerEngine(std::make_unique<TriggerEngine>(m_config.get())),
      m_actionEngine(std::make_unique<ActionEngine>()), m_configStore(),
      // The first load neither notifies nor saves, so a first launch writes no file.
      m_triggerSettings(m_configStore.load()), m_notifier(services.notifier),
      m_fileChooser(services.fileChooser),
      m_slapTestClock(services.slapTestClock ? services.slapTestClock
                                             : std::make_shared<SystemSettlingClock>()),
      m_workspace(services.workspace), m_desktop(services.desktop)
{
    connect(m_slapTestClock.get(), &SettlingClock::due, this, [this] { setSlapTestMode(false); });

    // A pause from an earlier run: before the sources exist, so that a pause still running
    // starts none of them and one that ended starts them once.
    m_pauseTimer = new QTimer(this);
    m_pauseTimer->setSingleShot(true);
    m_pauseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pauseTimer, &QTimer::timeout, this, &AppViewModel::followDetectionPause);
    connect(m_config.get(), &AppConfig::detectionEnabledChanged, this, [this] {
        // Detection switched on elsewhere (General tab, panel) ends the pause; switched
        // off there, it stays off until switched on again.
        if (m_config->detectionEnabled()) {
            m_pauseTimer->stop();
            m_config->setDetectionPausedUntil({});
        }
    });
    if (m_config->detectionPausedUntil().isValid()) {
        // Detection on with an end stored: switched on by a run that did not know the key.
        if (m_config->detectionEnabled())
            m_config->setDetectionPausedUntil({});
        else
            followDetectionPause();
    }

    for (const ActionDescriptor *action : ActionCatalog::all())
        m_actionEngine->registerHandler(action->create(services, m_config.get()));

    for (const TriggerDescriptor *trigger : TriggerCatalog::all()) {
        const QString kind = QString::fromLatin1(trigger->kind);
        auto source = trigger->create(services, m_config.get(), m_triggerSettings.config(kind));
        m_triggerSources.insert(kind, source.get());
        m_triggerEngine->registerSource(std::move(source));
    }
    m_motionSensor = qobject_cast<MotionSensorTrigger *>(
        triggerSource(QString::fromLatin1(MotionSensorTrigger::descriptor.kind)));
    m_usbTrigger =
        qobject_cast<USBTrigger *>(triggerSource(QString::fromLatin1(USBTrigger::descriptor.kind)));
    m_deviceRules = new DeviceRuleBook(this, services.deviceRegistry, m_usbTrigger);
    m_applications =
        new ApplicationList(this, [] { return ApplicationInfo::installedApplications(); });
    // Rule devices are never merged away and pass the watcher's direction filter.
    if (m_usbTrigger) {
        m_usbTrigger->setRuleMatcher([this](TriggerType type, const USBDevice &device) {
            return m_triggerSettings.deviceRules.matchesAny(type, device);
        });
    }

    m_sleepGate = std::make_unique<SleepGate>(services.sleepMonitor);
    m_triggerEngine->setEventGate(
        [gate = m_sleepGate.get()](const TriggerEvent &event) { return gate->admits(event); });
    connect(m_sleepGate.get(), &SleepGate::resumed, m_motionSensor, &MotionSensorTrigger::resettle);
    // With the sensor stopped (detection off) there is nothing to measure, and the view
    // hides the test: it ends.
    connect(m_motionSensor, &TriggerSource::isActiveChanged, this, [this](bool active) {
        if (!active)
            setSlapTestMode(false);
    });
    // The timer's clock stands still while the system sleeps: a pause that ended meanwhile
    // ends on waking.
    connect(m_sleepGate.get(), &SleepGate::resumed, this, &AppViewModel::followDetectionPause);
    connect(m_motionSensor, &MotionSensorTrigger::slapPeakRose, this,
            [this](const QDateTime &slapTime, double peak) {
                if (!m_slapTestMode || m_testedSlaps.isEmpty() || slapTime != m_testedSlapTime)
                    return;
                m_testedSlaps.first() = peak;
                Q_EMIT testedSlapsChanged();
            });

    connect(
        m_actionEngine.get(), &ActionEngine::runFailed, this,
        [this](ActionType type, const ActionError &error) { reportFailure(type, error, false); });
    // The panic flag shows what each run left behind.
    connect(m_actionEngine.get(), &ActionEngine::runFinished, this,
            &AppViewModel::refreshPanicState);
    // The panel shows a failure while it is the newest outcome.
    connect(m_actionEngine.get(), &ActionEngine::runFinished, this,
            [this](ActionType, bool succeeded) {
                if (succeeded)
                    setLastFailure({}, {});
            });
    connect(&LogStore::shared(), &LogStore::entriesChanged, this, [this] {
        if (LogStore::shared().entries().isEmpty())
            setLastFailure({}, {});
    });

    QPointer<AppViewModel> self(this);
    m_actionEngine->subscribe(m_triggerEngine->allEventsStream(),
                              [self](const TriggerEvent &event) {
                                  return self ? self->handleTrigger(event) : QList<ActionType>{};
                              });
}

AppViewModel::~AppViewModel() = default;

PanicAction *AppViewModel::panicAction() const
{
    return handler<PanicAction>();
}
SoundAction *AppViewModel::soundAction() const
{
    return handler<SoundAction>();
}
ShellScriptAction *AppViewModel::shellScriptAction() const
{
    return handler<ShellScriptAction>();
}
AppleScriptAction *AppViewModel::appleScriptAction() const
{
    return handler<AppleScriptAction>();
}
ScreenshotAction *AppViewModel::screenshotAction() const
{
    return handler<ScreenshotAction>();
}
OpenAppAction *AppViewModel::openAppAction() const
{
    return handler<OpenAppAction>();
}
LockScreenAction *AppViewModel::lockScreenAction() const
{
    return handler<LockScreenAction>();
}
ShowDesktopAction *AppViewModel::showDesktopAction() const
{
    return handler<ShowDesktopAction>();
}

void AppViewModel::setIsPanicActive(bool active)
{
    if (m_isPanicActive == active)
        return;
    m_isPanicActive = active;
    Q_EMIT isPanicActiveChanged();
}

void AppViewModel::restoreWindows()
{
    panicAction()->restore();
    setIsPanicActive(false);
}

void AppViewModel::pauseDetection(std::chrono::milliseconds length)
{
    const QDateTime end = QDateTime::currentDateTimeUtc().addMSecs(length.count());
    qCInfo(lcCoordinator).noquote() << "Detection paused for" << length.count() / 1000 << "s, until"
                                    << end.toString(Qt::ISODate);
    // The end first: stopped between the two writes, the next start sees detection on
    // and drops the end, rather than staying off for good.
    m_config->setDetectionPausedUntil(end);
    m_config->setDetectionEnabled(false);
    followDetectionPause();
}

void AppViewModel::resumeDetection()
{
    // Switching detection on drops the end (see the constructor).
    m_config->setDetectionEnabled(true);
    m_pauseTimer->stop();
    m_config->setDetectionPausedUntil({});
}

bool AppViewModel::isDetectionPauseTimed() const
{
    return m_pauseTimer->isActive();
}

void AppViewModel::followDetectionPause()
{
    QDateTime end = m_config->detectionPausedUntil();
    if (!end.isValid() || m_config->detectionEnabled()) {
        m_pauseTimer->stop();
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 remaining = now.msecsTo(end);
    if (remaining <= 0) {
        qCInfo(lcCoordinator) << "The pause is over: detection on again";
        m_config->setDetectionEnabled(true);
        return;
    }
    // Further ahead than a whole pause: the clock was set back since it began. Never more
    // than one pause from now, or detection could stay off for days.
    const qint64 longest = std::chrono::milliseconds(detectionPauseLength).count();
    if (remaining > longest) {
        qCWarning(lcCoordinator).noquote()
            << QStringLiteral("The pause was to end at %1, more than %2 min from now (%3): "
                              "it ends in %2 min instead")
                   .arg(end.toString(Qt::ISODate), QString::number(longest / 60000),
                        now.toString(Qt::ISODate));
        remaining = longest;
        end = now.addMSecs(remaining);
        m_config->setDetectionPausedUntil(end);
    }
    // A coarse timer may fire a little early: the timeout looks at the clock again.
    m_pauseTimer->start(std::chrono::milliseconds(remaining));
}

void AppViewModel::setLastTriggerDate(const QDateTime &date)
{
    if (m_lastTriggerDate == date)
        return;
    m_lastTriggerDate = date;
    Q_EMIT lastTriggerDateChanged();
}

void AppViewModel::setTriggerSettings(const TriggerSettings &settings)
{
    m_triggerSettings = settings;
    Q_EMIT triggerSettingsChanged();
    m_configStore.save(settings);
}

void AppViewModel::refreshPanicState()
{
    setIsPanicActive(panicAction()->isPanicActive());
}

void AppViewModel::setSlapTestMode(bool on)
{
    if (on == m_slapTestMode)
        return;
    m_slapTestMode = on;
    m_motionSensor->setMeasuringFloor(on ? std::optional<double>(slapTestFloor) : std::nullopt);
    if (on) {
        m_testedSlaps.clear();
        Q_EMIT testedSlapsChanged();
        m_slapTestClock->wakeAt(m_slapTestClock->nowMs() +
                                std::chrono::milliseconds(slapTestDuration).count());
    } else {
        m_slapTestClock->cancel();
    }
    Q_EMIT slapTestModeChanged();
}

double AppViewModel::sensitivityUnder(const QList<double> &peaks)
{
    double weakest = peaks.value(0);
    for (const double peak : peaks)
        weakest = std::min(weakest, peak);
    // A hundredth below, on the slider's scale, so that slap itself still triggers.
    const double under = std::floor(weakest * 100.0 - 1e-9) / 100.0;
    return std::clamp(under, slapTestFloor, 0.5);
}

void AppViewModel::applyTestedSensitivity()
{
    if (!m_testedSlaps.isEmpty())
        m_config->setSensitivity(sensitivityUnder(m_testedSlaps));
}

QList<ActionType> AppViewModel::handleTrigger(const TriggerEvent &event)
{
    if (m_slapTestMode && event.type == TriggerType::slap) {
        // Measured, not acted on: no action, no log entry, no "last trigger".
        bool ok = false;
        const double peak = event.metadata.value(QStringLiteral("magnitude")).toDouble(&ok);
        if (ok) {
            m_testedSlapTime = event.timestamp;
            m_testedSlaps.prepend(peak);
            while (m_testedSlaps.size() > 3)
                m_testedSlaps.removeLast();
            Q_EMIT testedSlapsChanged();
        }
        return {};
    }
    setLastTriggerDate(event.timestamp);
    refreshPanicState();
    USBDevice matched;
    const QList<ActionType> types = m_triggerSettings.resolveAll(event, &matched);
    // A rule's entry names the device it answered, even inside a dock's event.
    const QString suffix = matched.vendorId.isEmpty() ? USBEventDevices::logSuffix(event.metadata)
                                                      : QStringLiteral(": ") + matched.label();
    for (const ActionType type : types) {
        const auto handler = m_actionEngine->handlers().value(type);
        const QString source = handler ? handler->name() : rawValue(type);
        LogStore::shared().append(LogEntry::make(
            source, QString(), QStringLiteral("Triggered by ") + triggerText(event.type) + suffix,
            false));
    }
    return types;
}

std::optional<ActionType> AppViewModel::resolveAction(const TriggerEvent &event) const
{
    return m_triggerSettings.resolve(event);
}

QString AppViewModel::logSource(ActionType type, bool tried) const
{
    const auto handler = m_actionEngine->handlers().value(type);
    const QString name = handler ? handler->name() : rawValue(type);
    return tried ? tr("%1 (tried)").arg(name) : name;
}

namespace {

QCoro::Task<> notifyFailure(std::shared_ptr<DesktopNotifier> notifier, QString summary,
                            QString body)
{
    if (const std::optional<QString> error = co_await notifier->notify(summary, body))
        qCWarning(lcCoordinator, "Cannot show the failure as a notification: %s",
                  qUtf8Printable(*error));
}

} // namespace

void AppViewModel::reportFailure(ActionType type, const ActionError &error, bool tried)
{
    const QString text = error.description.isEmpty() ? error.text : error.description;
    if (!error.recorded)
        LogStore::shared().append(LogEntry::make(logSource(type, tried), QString(), text, true));
    // A try shows its outcome beside its button; only unattended runs need the panel and
    // the desktop.
    if (tried)
        return;
    const auto handler = m_actionEngine->handlers().value(type);
    const QString name = handler ? handler->name() : rawValue(type);
    setLastFailure(name, text);
    if (!m_notifier || !m_config->notifyOnFailure())
        return;
    notifyFailure(m_notifier, tr("Joltmate: %1 failed").arg(name), text);
}

void AppViewModel::setLastFailure(const QString &action, const QString &failure)
{
    if (action == m_lastFailedAction && failure == m_lastFailure && failure.isEmpty())
        return;
    m_lastFailedAction = action;
    m_lastFailure = failure;
    m_lastFailureDate = failure.isEmpty() ? QDateTime() : QDateTime::currentDateTimeUtc();
    Q_EMIT lastFailureChanged();
}

namespace {

// "Audio files (*.mp3 *.wav)" as a name and its patterns; a bare name is its own pattern.
std::pair<QString, QStringList> parseNameFilter(const QString &filter)
{
    static const QRegularExpression form(QStringLiteral("^(.*?)\\s*\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = form.match(filter);
    if (!match.hasMatch())
        return {filter, {filter}};
    return {match.captured(1), match.captured(2).split(u' ', Qt::SkipEmptyParts)};
}

// The window as the portal names it; Wayland would need an exported handle
// (xdg-foreign), which the portal also takes as absent.
QString portalParent(QObject *window)
{
    auto *qwindow = qobject_cast<QWindow *>(window);
    if (!qwindow || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:%1").arg(qwindow->winId(), 0, 16);
}

QCoro::Task<> runChoice(std::shared_ptr<FileChooser> chooser, FileChoiceRequest request, int id,
                        QPointer<AppViewModel> coordinator)
{
    const FileChoice choice = co_await chooser->choose(std::move(request));
    if (coordinator)
        Q_EMIT coordinator->fileChoiceEnded(id, int(choice.outcome), choice.path, choice.reason);
}

} // namespace

int AppViewModel::chooseFile(const QVariantMap &request, QObject *window)
{
    const int id = m_nextFileChoice++;
    FileChoiceRequest choice;
    choice.save = request.value(QStringLiteral("save")).toBool();
    choice.title = request.value(QStringLiteral("title")).toString();
    choice.acceptLabel = request.value(QStringLiteral("acceptLabel")).toString();
    choice.suggestedName = request.value(QStringLiteral("suggestedName")).toString();
    choice.folder = request.value(QStringLiteral("folder")).toString();
    for (const QString &filter : request.value(QStringLiteral("nameFilters")).toStringList())
        choice.filters << parseNameFilter(filter);
    choice.parentWindow = portalParent(window);
    QTimer::singleShot(0, this, [this, choice, id, chooser = m_fileChooser] {
        if (!chooser) {
            Q_EMIT fileChoiceEnded(id, int(FileChoice::Outcome::unavailable), {},
                                   QStringLiteral("no desktop file chooser"));
            return;
        }
        runChoice(chooser, choice, id, QPointer(this));
    });
    return id;
}

namespace {

QCoro::Task<> runTried(std::shared_ptr<ActionHandler> handler, TriggerEvent event,
                       QPointer<AppViewModel> coordinator)
{
    // Logged like a trigger's run, under a source that says it was a try.
    const ActionResult result = co_await handler->execute(event);
    if (!coordinator)
        co_return;
    const ActionType type = handler->actionType();
    if (const auto &error = result.error())
        coordinator->reportFailure(type, *error, true);
    coordinator->setIsPanicActive(coordinator->panicAction()->isPanicActive());
    Q_EMIT coordinator->tryActionFinished(type);
    const QString failure =
        result.error() ? (result.error()->description.isEmpty() ? result.error()->text
                                                                : result.error()->description)
                       : QString();
    Q_EMIT coordinator->tryActionOutcome(type, result.succeeded(), failure);
}

} // namespace

QString AppViewModel::actionUnavailable(const QString &actionId) const
{
    std::optional<QString> why;
    if (actionId == rawValue(ActionType::panic) && m_workspace)
        why = m_workspace->windowControlUnavailable();
    else if (actionId == rawValue(ActionType::showDesktop) && m_desktop)
        why = m_desktop->unavailableReason();
    return why.value_or(QString());
}

void AppViewModel::tryAction(ActionType type)
{
    const auto handler = m_actionEngine->handlers().value(type);
    if (!handler)
        return;
    const TriggerEvent event{TriggerType::slap, QDateTime::currentDateTimeUtc(), {}};
    LogStore::shared().append(
        LogEntry::make(logSource(type, true), QString(), tr("Tried from the Triggers tab"), false));
    // Like the engine's runs: a task of its own, started on a later turn of the main loop.
    QTimer::singleShot(0, this,
                       [handler, event, self = QPointer(this)] { runTried(handler, event, self); });
}

void AppViewModel::setSoundFile(const QString &path)
{
    m_config->setSoundFilePath(path);
    soundAction()->preparePlayer(SoundSource::custom(path));
}

void AppViewModel::setShellScriptPath(const QString &path)
{
    m_config->setShellScriptPath(path);
    shellScriptAction()->setScriptPath(path);
}

void AppViewModel::setAppleScriptSource(bool isFile, const QString &filePath,
                                        const QString &inlineText)
{
    m_config->setAppleScriptSourceIsFile(isFile);
    m_config->setAppleScriptFilePath(filePath);
    m_config->setAppleScriptInlineText(inlineText);
    appleScriptAction()->setSource(isFile ? AppleScriptSource::file(filePath)
                                          : AppleScriptSource::inlineText(inlineText));
}

void AppViewModel::setOpenApp(const QString &path, const QString &bundleID)
{
    m_config->setOpenAppPath(path);
    m_config->setOpenAppBundleID(bundleID);
    openAppAction()->setAppPath(path);
}

QString AppViewModel::sourcesStatus() const
{
    QStringList lines;
    for (const auto &source : m_triggerEngine->sources()) {
        lines << QStringLiteral("%1: %2 (%3)")
                     .arg(source->name(),
                          source->isActive() ? QStringLiteral("running")
                                             : QStringLiteral("not running"),
                          source->statusDescription());
    }
    return lines.join(QLatin1Char('\n'));
}

void AppViewModel::retrySlapSource()
{
    if (!m_config->detectionEnabled() || m_motionSensor->isActive())
        return;
    // It logs its start, or why it still cannot.
    m_motionSensor->start();
}
