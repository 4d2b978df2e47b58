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
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/SleepGate.h"
#include "Triggers/TriggerCatalog.h"
#include "Triggers/USBTrigger.h"

#include <QPointer>
#include <QTimer>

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
      m_triggerSettings(m_configStore.load())
{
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

    // The panic flag shows what each run left behind.
    connect(m_actionEngine.get(), &ActionEngine::runFinished, this,
            &AppViewModel::refreshPanicState);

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

QList<ActionType> AppViewModel::handleTrigger(const TriggerEvent &event)
{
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

namespace {

QCoro::Task<> runTried(std::shared_ptr<ActionHandler> handler, TriggerEvent event,
                       QPointer<AppViewModel> coordinator)
{
    // Errors of a tried action are dropped: no output line, no log entry.
    [[maybe_unused]] const ActionResult result = co_await handler->execute(event);
    if (coordinator) {
        coordinator->setIsPanicActive(coordinator->panicAction()->isPanicActive());
        Q_EMIT coordinator->tryActionFinished(handler->actionType());
    }
}

} // namespace

void AppViewModel::tryAction(ActionType type)
{
    const auto handler = m_actionEngine->handlers().value(type);
    if (!handler)
        return;
    const TriggerEvent event{TriggerType::slap, QDateTime::currentDateTimeUtc(), {}};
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
