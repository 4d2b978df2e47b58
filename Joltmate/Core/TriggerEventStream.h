#pragma once

#include "Core/Subscription.h"
#include "Core/TriggerEvent.h"

#include <QObject>

#include <functional>

// Read-only view of a stream of trigger events carried by a Qt signal: delivery is
// synchronous, on the sending thread, to the subscriptions present at that moment.
class TriggerEventStream {
public:
    using Handler = std::function<void(const TriggerEvent &)>;
    using Predicate = std::function<bool(const TriggerEvent &)>;

    // Tag lets a signal carry QPrivateSignal, so only its owner can send into it.
    template <typename Sender, typename... Tag>
    TriggerEventStream(const Sender *sender, void (Sender::*signal)(const TriggerEvent &, Tag...))
        : m_connect([sender, signal](const QObject *context, Handler handler) {
              return QObject::connect(
                  sender, signal, context,
                  [handler = std::move(handler)](const TriggerEvent &event) { handler(event); },
                  Qt::DirectConnection);
          })
    {}

    // The subscription also ends when context is destroyed, so a subscriber holds no
    // ownership of what it listens to and is never called after it is gone.
    Subscription subscribe(const QObject *context, Handler handler) const
    {
        return Subscription(m_connect(context, std::move(handler)));
    }

    // A derived stream passing the values for which predicate holds when they arrive.
    TriggerEventStream filter(Predicate predicate) const
    {
        TriggerEventStream derived = *this;
        derived.m_connect = [base = m_connect, predicate = std::move(predicate)](
                                const QObject *context, Handler handler) {
            return base(context, [predicate, handler = std::move(handler)](const TriggerEvent &e) {
                if (predicate(e))
                    handler(e);
            });
        };
        return derived;
    }

private:
    std::function<QMetaObject::Connection(const QObject *, Handler)> m_connect;
};
