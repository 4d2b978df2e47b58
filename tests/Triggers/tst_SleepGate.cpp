/*
 * Drives a SleepGate through suspend and resume with a hand-set clock and a fake monitor, so no
 * test waits or really sleeps. The fixture holds two independent times: `now`, which the gate
 * reads through its clock, and the monitor's `asleep`, which stands for time spent suspended.
 * Tests move either one, or announce a sleep or wake-up, and then ask the gate to admit an event.
 * The refusals, the `resumed` signals and the log lines show how it reacted.
 */
#include "Triggers/SleepGate.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeSleepMonitor.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const TriggerEvent usb{TriggerType::usbConnect, {}, {}};
const TriggerEvent slap{TriggerType::slap, {}, {}};

struct Fixture {
    std::shared_ptr<FakeSleepMonitor> monitor = std::make_shared<FakeSleepMonitor>();
    double now = 500;
    SleepGate gate{monitor};
    // Declared after the gate because members initialise in order and the spy connects to it.
    QSignalSpy resumed{&gate, &SleepGate::resumed};

    Fixture()
    {
        // The lambda reads `now` on each call, so a later change to the field reaches the gate
        // without another setClock.
        gate.setClock([this] { return now; });
    }
    int dropLines(const LogCapture &log) const
    {
        return log.messages("SleepGate").filter("Dropping trigger events").size();
    }
};

} // namespace

class SleepGateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quietFromSleepUntilSettledAfterWaking()
    {
        Fixture f;
        QCOMPARE(f.monitor->starts, 1);
        QVERIFY(f.gate.admits(usb));
        LogCapture log;
        f.monitor->announce(true);
        QVERIFY(!f.gate.admits(slap));
        // Asleep for an hour: the clock that counts suspended time moves on.
        f.monitor->asleep += 3600;
        f.now += 0.2;
        f.monitor->announce(false);
        QCOMPARE(f.resumed.size(), 1);
        QVERIFY(!f.gate.admits(usb));
        f.now += SleepGate::settleSeconds - 0.01;
        QVERIFY(!f.gate.admits(slap));
        // Three events were refused by now, yet they share one log line.
        QCOMPARE(f.dropLines(log), 1);
        f.now += 0.02;
        QVERIFY(f.gate.admits(usb));
        QVERIFY(f.gate.admits(slap));
        QCOMPARE(f.resumed.size(), 1);

        // The next suspend says so again, once.
        f.monitor->announce(true);
        QVERIFY(!f.gate.admits(usb));
        QVERIFY(!f.gate.admits(usb));
        QCOMPARE(f.dropLines(log), 2);
    }

    // The wake-up burst can come before logind's announcement: the time asleep has jumped.
    void resumeSeenBeforeTheAnnouncement()
    {
        Fixture f;
        f.monitor->announce(true);
        f.monitor->asleep += 120;
        f.now += 0.1;
        QVERIFY(!f.gate.admits(usb));
        QCOMPARE(f.resumed.size(), 1);
        // Even when the announcement of the sleep was missed.
        Fixture g;
        g.monitor->asleep += 120;
        QVERIFY(!g.gate.admits(usb));
        QCOMPARE(g.resumed.size(), 1);
        g.now += 1;
        g.monitor->announce(false);
        // Settling restarts at the announcement: this is settleSeconds + 0.5 after the jump was
        // noticed, but still 0.5 s short counted from the announcement.
        g.now += SleepGate::settleSeconds - 0.5;
        QVERIFY(!g.gate.admits(usb));
        g.now += 1;
        QVERIFY(g.gate.admits(usb));
        // A week later nothing has jumped any more.
        g.now += 7 * 24 * 3600;
        QVERIFY(g.gate.admits(usb));
        // One signal came from the jump, the other from the later announcement.
        QCOMPARE(g.resumed.size(), 2);
    }

    void withoutLogindNothingChanges()
    {
        Fixture f;
        f.monitor->listens = false;
        // A second gate is needed because the fixture's own was built before `listens` changed.
        SleepGate gate(f.monitor);
        gate.setClock([&] { return f.now; });
        f.monitor->asleep += 120;
        QVERIFY(gate.admits(usb));
        QVERIFY(gate.admits(slap));
        SleepGate none(nullptr);
        QVERIFY(none.admits(usb));
    }
};

QTEST_GUILESS_MAIN(SleepGateTest)
#include "tst_SleepGate.moc"
