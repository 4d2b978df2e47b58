/*
 * Checks how trigger events travel from a source through TriggerEngine to subscribers, and when
 * detection lets them pass. The first tests use a bare TestChannel to settle what a stream
 * promises: order, no replay, and an end of delivery with the token or the context. The others
 * register fake sources with an engine and count starts and received events. The detection setting
 * is persisted and shared between AppConfig objects, so init switches it on before every test.
 */
#include "Config/AppConfig.h"
#include "Core/TriggerEngine.h"
#include "support/TestChannel.h"

#include <QTest>

namespace {

// The number goes into the metadata as text, so a test can tell which of several events arrived.
TriggerEvent makeEvent(TriggerType type, int n = 0)
{
    return {type, QDateTime::currentDateTimeUtc(), {{QStringLiteral("n"), QString::number(n)}}};
}

// The subscribed lambda holds this, so a Recorder has to stay where it was built. The list is
// declared before the subscription: it exists before the first event can arrive and outlives the
// token on destruction.
struct Recorder {
    QList<TriggerEvent> received;
    Subscription subscription;
    Recorder(const TriggerEventStream &stream, const QObject *context)
        : subscription(stream.subscribe(context, [this](const TriggerEvent &e) { received << e; }))
    {}
};

} // namespace

class TriggerEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A test that fails while detection is off returns early; without this reset the next test
    // would inherit that state.
    void init() { AppConfig().setDetectionEnabled(true); }

    void channelDeliversInOrderWithoutReplay()
    {
        TestChannel channel;
        channel.send(makeEvent(TriggerType::slap, 0)); // nobody listens: lost
        QObject context;
        Recorder recorder(channel.stream(), &context);
        channel.send(makeEvent(TriggerType::slap, 1));
        channel.send(makeEvent(TriggerType::usbConnect, 2));
        QCOMPARE(recorder.received.size(), 2);
        QCOMPARE(recorder.received[0].metadata.value("n"), "1");
        QCOMPARE(recorder.received[1].metadata.value("n"), "2");

        // Cancelling ends delivery while both the context and the channel are still alive.
        recorder.subscription.cancel();
        channel.send(makeEvent(TriggerType::slap, 3));
        QCOMPARE(recorder.received.size(), 2);
    }

    void droppedTokenOrContextEndsDelivery()
    {
        TestChannel channel;
        int count = 0;
        {
            QObject context;
            // Declared after the context, the token is destroyed first, so this block covers a
            // dropped token.
            Subscription s =
                channel.stream().subscribe(&context, [&](const TriggerEvent &) { ++count; });
            channel.send(makeEvent(TriggerType::slap));
        }
        channel.send(makeEvent(TriggerType::slap));
        auto context = std::make_unique<QObject>();
        // Here the token stays alive and the context goes first. Of the four-step sequence only
        // the send inside the block above is counted, so the total stays 1.
        Subscription s =
            channel.stream().subscribe(context.get(), [&](const TriggerEvent &) { ++count; });
        context.reset();
        channel.send(makeEvent(TriggerType::slap));
        QCOMPARE(count, 1);
    }

    void filterReadsPredicatePerValue()
    {
        TestChannel channel;
        bool open = true;
        QObject context;
        // The filtered stream is a temporary that is gone after this line; the subscription must
        // keep working without it. The predicate reads a live variable, so its answer can differ
        // between events.
        Recorder recorder(channel.stream().filter([&](const TriggerEvent &) { return open; }),
                          &context);
        channel.send(makeEvent(TriggerType::slap, 1));
        open = false;
        channel.send(makeEvent(TriggerType::slap, 2));
        open = true;
        channel.send(makeEvent(TriggerType::slap, 3));
        // Events 1 and 3 pass. Event 2 is dropped and not held back until the predicate turns true
        // again.
        QCOMPARE(recorder.received.size(), 2);
        QCOMPARE(recorder.received[1].metadata.value("n"), "3");
    }

    void gateFollowsLiveSetting()
    {
        AppConfig config;
        TriggerEngine engine(&config);
        auto source = std::make_shared<FakeTriggerSource>();
        engine.registerSource(source);
        // The subscription is made after the source was registered, and events still reach it.
        Recorder late(engine.allEventsStream(), this);
        source->emitEvent(makeEvent(TriggerType::slap, 1));
        // An event already on its way when detection was switched off is dropped.
        config.setDetectionEnabled(false);
        // The setting was changed on the config and not through the engine, so the engine must
        // look at it as the event passes.
        source->emitEvent(makeEvent(TriggerType::usbConnect, 2));
        config.setDetectionEnabled(true);
        source->emitEvent(makeEvent(TriggerType::usbDisconnect, 3));
        QCOMPARE(late.received.size(), 2);
        QCOMPARE(late.received[0].type, TriggerType::slap);
        QCOMPARE(late.received[1].type, TriggerType::usbDisconnect);
    }

    void registerStartsOnlyWhenDetectionIsOn()
    {
        AppConfig config;
        config.setDetectionEnabled(false);
        TriggerEngine engine(&config);
        auto source = std::make_shared<FakeTriggerSource>();
        // Registering keeps the source but does not start it while detection is off. It is started
        // later, when the engine switches detection on.
        engine.registerSource(source);
        QVERIFY(!source->isActive());
        engine.startAll(); // detection off: nothing
        QCOMPARE(source->starts, 0);

        engine.setDetectionEnabled(true);
        QVERIFY(config.detectionEnabled());
        QCOMPARE(source->starts, 1);
        // A second AppConfig sees the value, so it did not stay in the first object.
        QVERIFY(AppConfig().detectionEnabled()); // persisted
    }

    void setDetectionEnabledStopsAndRestartsAll()
    {
        AppConfig config;
        TriggerEngine engine(&config);
        auto a = std::make_shared<FakeTriggerSource>("a");
        auto b = std::make_shared<FakeTriggerSource>("b");
        engine.registerSource(a);
        engine.registerSource(b);
        // Registering with detection on starts a source at once, one start for each of the two.
        QCOMPARE(a->starts + b->starts, 2);

        engine.setDetectionEnabled(true); // already running: no second start
        QCOMPARE(a->starts + b->starts, 2);
        engine.setDetectionEnabled(false);
        QVERIFY(!a->isActive() && !b->isActive());
        QVERIFY(!config.detectionEnabled());
        engine.setDetectionEnabled(true);
        // One start from registering and one from switching back on; the repeated call in between
        // added none.
        QCOMPARE(a->starts, 2);
        QCOMPARE(b->starts, 2);
    }

    void stopAllLeavesSettingOn()
    {
        AppConfig config;
        TriggerEngine engine(&config);
        auto source = std::make_shared<FakeTriggerSource>();
        engine.registerSource(source);
        // Stopping touches the sources and leaves the user's setting as it was, which is why
        // startAll can resume without switching detection on again.
        engine.stopAll();
        QVERIFY(!source->isActive());
        QVERIFY(config.detectionEnabled());
        Recorder recorder(engine.allEventsStream(), this);
        engine.startAll();
        source->emitEvent(makeEvent(TriggerType::slap));
        QCOMPARE(recorder.received.size(), 1);
    }

    void sourceRegisteredTwiceForwardsTwice()
    {
        AppConfig config;
        TriggerEngine engine(&config);
        auto source = std::make_shared<FakeTriggerSource>();
        engine.registerSource(source);
        engine.registerSource(source);
        // The same pointer is kept twice, with one forwarding connection per registration, so a
        // single event arrives two times.
        QCOMPARE(engine.sources().size(), size_t(2));
        Recorder recorder(engine.allEventsStream(), this);
        source->emitEvent(makeEvent(TriggerType::slap));
        QCOMPARE(recorder.received.size(), 2);
    }

    void engineGoneDropsEvents()
    {
        AppConfig config;
        auto source = std::make_shared<FakeTriggerSource>();
        auto engine = std::make_unique<TriggerEngine>(&config);
        // The test holds its own shared pointer, so the source outlives the engine and can still
        // emit after the engine is gone.
        engine->registerSource(source);
        engine.reset();
        source->emitEvent(makeEvent(TriggerType::slap)); // must not touch the dead engine
        // Destroying the engine does not stop a source that someone else still holds.
        QVERIFY(source->isActive());
    }
};

QTEST_GUILESS_MAIN(TriggerEngineTest)
#include "tst_TriggerEngine.moc"
