#include "Core/TriggerEngine.h"

#include "Config/AppConfig.h"

#include <QPointer>

TriggerEngine::TriggerEngine(AppConfig *config, QObject *parent) : QObject(parent), m_config(config)
{
    // Wherever the switch is flipped, the sources follow it.
    connect(m_config, &AppConfig::detectionEnabledChanged, this, &TriggerEngine::followDetection);
}

TriggerEngine::~TriggerEngine() = default;

void TriggerEngine::registerSource(std::shared_ptr<TriggerSource> source)
{
    m_sources.push_back(source);
    // The engine is the subscription's context: once it is gone, nothing is forwarded.
    QPointer<TriggerEngine> self(this);
    const auto gate = [self](const TriggerEvent &event) {
        return self && self->m_config->detectionEnabled() &&
               (!self->m_eventGate || self->m_eventGate(event));
    };
    m_cancellables.push_back(source->eventStream().filter(gate).subscribe(
        this, [this](const TriggerEvent &event) { Q_EMIT allEvents(event, QPrivateSignal()); }));
    // Started after subscribing, because streams do not replay: an event published inside start()
    // would otherwise be lost.
    if (m_config->detectionEnabled())
        source->start();
}

void TriggerEngine::startAll()
{
    if (!m_config->detectionEnabled())
        return;
    for (const auto &source : m_sources)
        source->start();
}

void TriggerEngine::stopAll()
{
    // The detection switch keeps its value, so a later startAll can resume.
    for (const auto &source : m_sources)
        source->stop();
}

void TriggerEngine::setEventGate(std::function<bool(const TriggerEvent &)> gate)
{
    m_eventGate = std::move(gate);
}

void TriggerEngine::setDetectionEnabled(bool enabled)
{
    const bool unchanged = m_config->detectionEnabled() == enabled;
    m_config->setDetectionEnabled(enabled);
    // No change notifies nothing: apply it here, so a source that failed starts again.
    if (unchanged)
        followDetection();
}

void TriggerEngine::followDetection()
{
    const bool enabled = m_config->detectionEnabled();
    for (const auto &source : m_sources) {
        if (enabled)
            source->start();
        else
            source->stop();
    }
}
