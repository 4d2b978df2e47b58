#pragma once

#include "Core/Subscription.h"
#include "Core/TriggerEventStream.h"
#include "Core/TriggerSource.h"

#include <QObject>

#include <memory>
#include <vector>

class AppConfig;

// Merges the sources' streams into allEvents, gated by the live detection switch.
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
    Q_INVOKABLE void setDetectionEnabled(bool enabled);

Q_SIGNALS:
    void allEvents(const TriggerEvent &event, QPrivateSignal);

private:
    std::vector<std::shared_ptr<TriggerSource>> m_sources;
    std::vector<Subscription> m_cancellables;
    AppConfig *m_config;
};
