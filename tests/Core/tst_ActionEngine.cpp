/*
 * Runs ActionEngine between a hand-fed event channel and handlers that only record. An event sent
 * into the channel reaches the resolver given to subscribe(), which answers with action types; for
 * each type that has a handler the engine later calls execute() and reports the end through
 * runFinished. Runs start on a later turn of the event loop, so tests wait after send() before
 * they look at the handler's counters. Test and engine share ownership of a handler, which lets
 * the test read it at all times.
 */
#include "Core/ActionEngine.h"
#include "support/StdoutCapture.h"
#include "support/TestChannel.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Records its runs; can suspend for a while and fail with a given error.
class RecordingHandler : public ActionHandler {
public:
    RecordingHandler(ActionType type, QString name = QStringLiteral("Recording"))
        : m_type(type), m_name(std::move(name))
    {}
    QString name() const override { return m_name; }
    ActionType actionType() const override { return m_type; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override
    {
        ++started;
        ++running;
        // running rises before the suspension and falls after it, so maxRunning exceeds 1 only if
        // a second run starts while an earlier one is still waiting.
        maxRunning = std::max(maxRunning, running);
        events << trigger;
        // With 0 the coroutine never suspends and goes straight through to its result.
        if (suspendMs > 0) {
            // The timer is a local of the coroutine, so it stays alive while the run is suspended;
            // its timeout resumes the code after co_await.
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(suspendMs);
            co_await timer;
        }
        // Members are used again after the suspension, so the handler must outlive each run it has
        // started.
        --running;
        ++finished;
        if (failure)
            co_return *failure;
        co_return ActionResult::success();
    }

    int started = 0;
    int finished = 0;
    int running = 0;
    int maxRunning = 0;
    int suspendMs = 0;
    // Empty means success. It is read at the end of a run, so a value set or cleared between
    // events applies from the next run on.
    std::optional<ActionError> failure;
    QList<TriggerEvent> events;

private:
    ActionType m_type;
    QString m_name;
};

TriggerEvent slap()
{
    return {TriggerType::slap, QDateTime::currentDateTimeUtc(), {}};
}

} // namespace

class ActionEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolverRunsFirstAndHandlersStartOnALaterTurn()
    {
        TestChannel channel;
        ActionEngine engine;
        auto handler = std::make_shared<RecordingHandler>(ActionType::panic);
        engine.registerHandler(handler);
        int resolved = 0;
        // The value -1 tells a resolver that was never called from one that saw no handler
        // started, which gives 0.
        int startedWhenResolved = -1;
        engine.subscribe(channel.stream(), [&](const TriggerEvent &) {
            ++resolved;
            startedWhenResolved = handler->started;
            return QList<ActionType>{ActionType::panic};
        });
        channel.send(slap());
        // Checked without waiting: the resolver runs inside send(), only the handlers come later.
        QCOMPARE(resolved, 1);
        QCOMPARE(startedWhenResolved, 0);
        QCOMPARE(handler->started, 0); // never inline inside the delivery
        QTRY_COMPARE(handler->finished, 1);
    }

    void runsEachListedTypeAndSkipsMissingHandlers()
    {
        TestChannel channel;
        ActionEngine engine;
        auto panic = std::make_shared<RecordingHandler>(ActionType::panic);
        auto sound = std::make_shared<RecordingHandler>(ActionType::playSound);
        engine.registerHandler(panic);
        engine.registerHandler(sound);
        engine.subscribe(channel.stream(), [](const TriggerEvent &) {
            // Four types are listed but lockScreen has no handler, so three runs end: two for
            // panic and one for playSound. The skipped type gives no runFinished either.
            return QList<ActionType>{ActionType::panic, ActionType::lockScreen, ActionType::panic,
                                     ActionType::playSound};
        });
        StdoutCapture out;
        QSignalSpy finished(&engine, &ActionEngine::runFinished);
        channel.send(slap());
        QTRY_COMPARE(finished.size(), 3);
        QCOMPARE(panic->finished, 2); // a duplicate runs twice
        QCOMPARE(sound->finished, 1);
        QCOMPARE(out.text(), QString()); // a missing handler is skipped silently
    }

    void emptyListRunsNothing()
    {
        TestChannel channel;
        ActionEngine engine;
        auto panic = std::make_shared<RecordingHandler>(ActionType::panic);
        engine.registerHandler(panic);
        engine.subscribe(channel.stream(),
                         [](const TriggerEvent &) { return QList<ActionType>{}; });
        channel.send(slap());
        // There is no signal to wait for when nothing should happen, so the event loop runs for 20
        // ms to give a wrongly started handler its chance.
        QTest::qWait(20);
        QCOMPARE(panic->started, 0);
    }

    void secondRegistrationReplacesTheFirst()
    {
        TestChannel channel;
        ActionEngine engine;
        auto first = std::make_shared<RecordingHandler>(ActionType::openApp);
        auto second = std::make_shared<RecordingHandler>(ActionType::openApp);
        // A weak pointer does not keep the handler alive. Once the test drops its own reference,
        // it expires only if the engine has let go of the first handler too.
        std::weak_ptr<RecordingHandler> released = first;
        engine.registerHandler(first);
        engine.registerHandler(second);
        first.reset();
        QVERIFY(released.expired());
        engine.subscribe(channel.stream(), [](const TriggerEvent &) {
            return QList<ActionType>{ActionType::openApp};
        });
        channel.send(slap());
        QTRY_COMPARE(second->finished, 1);
    }

    void failurePrintsExactlyOneLineAndTheNextEventStillRuns()
    {
        TestChannel channel;
        ActionEngine engine;
        auto script = std::make_shared<RecordingHandler>(ActionType::runShellScript);
        // The first text is the one that appears in the printed line; the readable sentence after
        // it does not.
        script->failure = ActionError{QStringLiteral("nonZeroExit(1)"),
                                      QStringLiteral("Script exited with code 1")};
        engine.registerHandler(script);
        engine.subscribe(channel.stream(), [](const TriggerEvent &) {
            return QList<ActionType>{ActionType::runShellScript};
        });
        QSignalSpy finished(&engine, &ActionEngine::runFinished);
        StdoutCapture out;
        channel.send(slap());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(out.text(), "[ActionEngine] Action runShellScript failed: nonZeroExit(1)\n");
        // The second signal argument tells whether the run succeeded.
        QCOMPARE(finished.at(0).at(1).toBool(), false);

        // The same handler now succeeds. The output stays at the one earlier line, so a success
        // prints nothing and a failure removes neither handler nor subscription.
        script->failure.reset();
        channel.send(slap());
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(script->started, 2);
        QCOMPARE(out.text(), "[ActionEngine] Action runShellScript failed: nonZeroExit(1)\n");
    }

    void suspendedRunsOverlap()
    {
        TestChannel channel;
        ActionEngine engine;
        auto sound = std::make_shared<RecordingHandler>(ActionType::playSound);
        // Long enough for the second event to be sent while the first run is still suspended.
        sound->suspendMs = 100;
        engine.registerHandler(sound);
        engine.subscribe(channel.stream(), [](const TriggerEvent &) {
            return QList<ActionType>{ActionType::playSound};
        });
        TriggerEvent first = slap();
        // The extra entry sets this event apart from the second one, whose metadata is empty.
        first.metadata.insert(QStringLiteral("n"), QStringLiteral("1"));
        channel.send(first);
        QTRY_COMPARE(sound->started, 1);
        channel.send(slap());
        QTRY_COMPARE(sound->finished, 2);
        QCOMPARE(sound->maxRunning, 2);
        QCOMPARE(sound->events.first(), first); // each run got its own copy of the event
    }

    void engineGoneIgnoresEvents()
    {
        TestChannel channel;
        auto engine = std::make_unique<ActionEngine>();
        int resolved = 0;
        engine->subscribe(channel.stream(), [&](const TriggerEvent &) {
            ++resolved;
            return QList<ActionType>{};
        });
        // The channel outlives the engine, so its next event must not reach the resolver. No
        // waiting is needed, since a resolver would be called within send().
        engine.reset();
        channel.send(slap());
        QCOMPARE(resolved, 0);
    }
};

QTEST_GUILESS_MAIN(ActionEngineTest)
#include "tst_ActionEngine.moc"
