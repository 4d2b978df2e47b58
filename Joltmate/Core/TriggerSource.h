#pragma once

#include "Core/TriggerEventStream.h"

#include <QObject>
#include <QString>

// A physical event source. start() while active and stop() while inactive do nothing.
class TriggerSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    using QObject::QObject;

    virtual QString id() const = 0;
    virtual QString name() const = 0;
    bool isActive() const { return m_isActive; }
    virtual void start() = 0;
    virtual void stop() = 0;
    // Through what it runs, or why it could not start: the status lines' detail.
    virtual QString statusDescription() const { return {}; }
    // Added to a status line saying it is not running, when it knows how to get it going.
    virtual QString notRunningHint() const { return {}; }

    TriggerEventStream eventStream() const { return {this, &TriggerSource::events}; }

Q_SIGNALS:
    // No replay, no buffering: subscribers get what is published after they subscribe.
    void events(const TriggerEvent &event, QPrivateSignal);
    void isActiveChanged(bool isActive);

protected:
    void publish(const TriggerEvent &event) { Q_EMIT events(event, QPrivateSignal()); }
    void setActive(bool active)
    {
        if (m_isActive == active)
            return;
        m_isActive = active;
        Q_EMIT isActiveChanged(active);
    }

private:
    bool m_isActive = false;
};
