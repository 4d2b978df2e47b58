#pragma once

#include "Core/TriggerEventStream.h"
#include "Core/TriggerSource.h"

#include <QObject>

// A plain channel tests send into.
class TestChannel : public QObject {
    Q_OBJECT

public:
    TriggerEventStream stream() const { return {this, &TestChannel::sent}; }
    void send(const TriggerEvent &event) { Q_EMIT sent(event); }

Q_SIGNALS:
    void sent(const TriggerEvent &event);
};

// A trigger source whose start/stop are counted and whose events the test publishes.
class FakeTriggerSource : public TriggerSource {
    Q_OBJECT

public:
    explicit FakeTriggerSource(QString id = QStringLiteral("fake")) : m_id(std::move(id)) {}
    QString id() const override { return m_id; }
    QString name() const override { return QStringLiteral("Fake Source"); }
    void start() override
    {
        if (isActive())
            return;
        ++starts;
        setActive(true);
    }
    void stop() override
    {
        if (!isActive())
            return;
        ++stops;
        setActive(false);
    }
    // Publishes whether active or not, like an event already on its way.
    void emitEvent(const TriggerEvent &event) { publish(event); }

    int starts = 0;
    int stops = 0;

private:
    QString m_id;
};
