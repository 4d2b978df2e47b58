#pragma once

#include "Core/ActionHandler.h"
#include "Core/Subscription.h"
#include "Core/TriggerEventStream.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Registry of one handler per action kind and the dispatcher that runs them.
class ActionEngine : public QObject {
    Q_OBJECT

public:
    using Resolver = std::function<QList<ActionType>(const TriggerEvent &)>;
    using Handlers = QHash<ActionType, std::shared_ptr<ActionHandler>>;

    explicit ActionEngine(QObject *parent = nullptr);
    ~ActionEngine() override;

    // Replaces (and releases) any handler stored before under the same kind.
    void registerHandler(std::shared_ptr<ActionHandler> handler);
    void subscribe(const TriggerEventStream &stream, Resolver resolver);
    const Handlers &handlers() const { return m_handlers; }

Q_SIGNALS:
    // After every run the engine started has ended, with or without error.
    void runFinished(ActionType type, bool succeeded);
    // Before runFinished, for a run that ended with an error.
    void runFailed(ActionType type, const ActionError &error);

private:
    void dispatch(const TriggerEvent &event, const Resolver &resolver);

    std::vector<Subscription> m_cancellables;
    Handlers m_handlers;
};
