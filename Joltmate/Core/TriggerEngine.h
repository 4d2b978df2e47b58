#pragma once

#include "Core/Subscription.h"
#include "Core/TriggerEventStream.h"
#include "Core/TriggerSource.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class AppConfig;

// Merges the sources' streams into allEvents, gated by the live detection switch, and
// starts or stops the sources as the switch (AppConfig::detectionEnabled) changes.
class TriggerEngine : public QObject {
    Q_OBJECT

public:
    explicit TriggerEngine(AppConfig *config, QObject *parent = nullptr);
    ~TriggerEngine() override;

    TriggerEventStream allEventsStream() const { return {this, &TriggerEngine::allEvents}; }
    const std::vector<std::shared_ptr<TriggerSource>> &sources() const { return m_sources; }
    AppConfig *config() const { return m_config; }

    // No check for a source added twice: that adds a second subscription.
    void registerSource(std::shared_ptr<TriggerSource> source);
    void startAll();
    void stopAll();
    // Writes the switch; the sources follow it also when it did not change.
    void setDetectionEnabled(bool enabled);
    // Asked for every event that passes the detection switch; false drops the event.
    void setEventGate(std::function<bool(const TriggerEvent &)> gate);

Q_SIGNALS:
    void allEvents(const TriggerEvent &event, QPrivateSignal);

private:
    void followDetection();

    std::vector<std::shared_ptr<TriggerSource>> m_sources;
    std::vector<Subscription> m_cancellables;
    AppConfig *m_config;
    std::function<bool(const TriggerEvent &)> m_eventGate;
};
