#include "Core/ActionEngine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<> runHandler(std::shared_ptr<ActionHandler> handler, TriggerEvent event,
                         ActionType type, QPointer<ActionEngine> engine)
{
    const ActionResult result = co_await handler->execute(event);
    if (const auto &error = result.error()) {
        const QByteArray line = QStringLiteral("[ActionEngine] Action %1 failed: %2\n")
                                    .arg(rawValue(type), error->text)
                                    .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        if (engine)
            Q_EMIT engine->runFailed(type, *error);
    }
    if (engine)
        Q_EMIT engine->runFinished(type, result.succeeded());
}

} // namespace

ActionEngine::ActionEngine(QObject *parent) : QObject(parent) {}

ActionEngine::~ActionEngine() = default;

void ActionEngine::registerHandler(std::shared_ptr<ActionHandler> handler)
{
    const ActionType type = handler->actionType();
    m_handlers.insert(type, std::move(handler));
}

void ActionEngine::subscribe(const TriggerEventStream &stream, Resolver resolver)
{
    // The engine is the context: the subscription holds it weakly and ends with it.
    m_cancellables.push_back(
        stream.subscribe(this, [this, resolver = std::move(resolver)](const TriggerEvent &event) {
            dispatch(event, resolver);
        }));
}

void ActionEngine::dispatch(const TriggerEvent &event, const Resolver &resolver)
{
    const QList<ActionType> types = resolver(event);
    for (const ActionType type : types) {
        const auto it = m_handlers.constFind(type);
        if (it == m_handlers.constEnd())
            continue;
        // Each run is its own task, started on a later turn of the main loop so the
        // delivery returns first; the task keeps its own handler, event and type.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [handler = it.value(), event, type, engine = QPointer(this)] {
                               runHandler(handler, event, type, engine);
                           });
    }
}
