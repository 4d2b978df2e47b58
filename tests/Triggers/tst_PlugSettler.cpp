#include "Triggers/PlugSettler.h"

#include <QTest>

namespace {

USBDevice device(const QString &port, bool hub = false)
{
    return USBDevice{QStringLiteral("1234"), QStringLiteral("abcd"), {}, port, port, hub};
}

// A script's steps: "+1-2" a plug-in on port 1-2, "-1-2" its removal, "+hub:1-1" a hub,
// "@500" the clock moving on by 500 ms (expiring what falls due on the way). Each handed-on event
// as "+1-2,1-3" / "-1-2", stamped with the time since the start.
QStringList run(PlugSettler &settler, const QStringList &script)
{
    QStringList out;
    qint64 now = 0;
    const auto record = [&](const std::vector<SettledEvent> &events) {
        for (const SettledEvent &e : events) {
            QStringList ports;
            for (const USBDevice &d : e.devices)
                ports << d.port;
            out << QStringLiteral("%1%2@%3")
                       .arg(e.type == TriggerType::usbConnect ? "+" : "-", ports.join(','))
                       .arg(now);
        }
    };
    for (const QString &step : script) {
        if (step.startsWith('@')) {
            const qint64 target = now + step.mid(1).toLongLong();
            // Wake at every deadline on the way, as the alarm would.
            while (settler.nextDeadline() && *settler.nextDeadline() <= target) {
                now = std::max(now, *settler.nextDeadline());
                record(settler.expire(now));
            }
            now = target;
            continue;
        }
        const bool plug = step.startsWith('+');
        QString port = step.mid(1);
        const bool hub = port.startsWith("hub:");
        if (hub)
            port = port.mid(4);
        record(plug ? settler.added(device(port, hub), now)
                    : settler.removed(device(port, hub), now));
    }
    return out;
}

} // namespace

class PlugSettlerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scripts_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("expected");
        // A device alone is handed on at once, its removal exactly one window after it.
        QTest::newRow("alone") << QStringList{"+1-2", "@5000", "-1-2", "@5000"}
                               << QStringList{"+1-2@0", "-1-2@6000"};
        // Two devices within the window are one plug; a third after a quiet window is new.
        QTest::newRow("merged, then new")
            << QStringList{"+1-2", "@400", "+1-3", "@999", "+1-4", "@1000", "+1-5", "@3000"}
            << QStringList{"+1-2@0", "+1-5@2399"};
        // A hub brings its devices: handed on once quiet, every device named.
        QTest::newRow("hub first") << QStringList{"+hub:1-1", "@30",  "+hub:2-1", "@300",
                                                  "+2-1.2",   "@300", "+1-1.3",   "@5000"}
                                   << QStringList{"+2-1.2,1-1.3@1630"};
        // Hubs alone make no event, neither plugged nor removed: the plug is handed on
        // without devices once over.
        QTest::newRow("hubs only")
            << QStringList{"+hub:1-1", "+hub:2-1", "@2000", "-hub:2-1", "-hub:1-1", "@2000"}
            << QStringList{"+@1000"};
        // A dock spreads over more than a window, never quiet for one.
        QTest::newRow("dock over 1.8 s")
            << QStringList{"+hub:usb3", "+hub:usb4", "@300",   "+hub:3-1", "+hub:4-1", "@500",
                           "+4-1.1",    "@500",      "+3-1.2", "@500",     "+3-1.3",   "@5000"}
            << QStringList{"+4-1.1,3-1.2,3-1.3@2800"};
        // Never quiet: handed on at the longest, then merging goes on.
        QTest::newRow("never quiet")
            << QStringList{"+hub:1-1", "@900", "+1-1.1", "@900", "+1-1.2", "@900",
                           "+1-1.3",   "@900", "+1-1.4", "@900", "+1-1.5", "@5000"}
            << QStringList{"+1-1.1,1-1.2,1-1.3@3000"};
        // Removals: one window from the first, whatever keeps arriving; a later one is new.
        QTest::newRow("removal window is fixed")
            << QStringList{"-1-2", "@600", "-1-3", "@600", "-1-4", "@3000"}
            << QStringList{"-1-2,1-3@1000", "-1-4@2200"};
        // Gone and back on the same port within the window: a re-enumeration, nothing fires.
        QTest::newRow("re-enumeration")
            << QStringList{"+1-4", "@3000", "-1-4", "@400", "+1-4", "@3000", "-1-4", "@3000"}
            << QStringList{"+1-4@0", "-1-4@7400"};
        // Back on another port is a removal and a plug.
        QTest::newRow("other port") << QStringList{"+1-4", "@3000", "-1-4", "@400", "+1-5", "@3000"}
                                    << QStringList{"+1-4@0", "+1-5@3400", "-1-4@4000"};
        // Back after the window: both count.
        QTest::newRow("slow return") << QStringList{"-1-4", "@1000", "+1-4", "@3000"}
                                     << QStringList{"-1-4@1000", "+1-4@1000"};
        // A hub re-enumerating with its device: nothing at all.
        QTest::newRow("hub re-enumerates")
            << QStringList{"-1-1.2", "-hub:1-1", "@200", "+hub:1-1", "@150", "+1-1.2", "@3000"}
            << QStringList{};
    }

    void scripts()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, expected);
        PlugSettler settler;
        QCOMPARE(run(settler, script), expected);
        QVERIFY(!settler.nextDeadline());
    }

    // A device a rule asks for is never merged away, though the plug stays one for the rest.
    void ruleDevicesAreHandedOnInsideAMergedPlug()
    {
        PlugSettler settler;
        settler.setRuleMatcher([](TriggerType type, const USBDevice &d) {
            return type == TriggerType::usbConnect && d.port == "1-3";
        });
        QCOMPARE(run(settler, {"+1-2", "@300", "+1-4", "@300", "+1-3", "@300", "+1-5", "@3000"}),
                 (QStringList{"+1-2@0", "+1-3@600"}));
    }

    void resetForgetsEverything()
    {
        PlugSettler settler;
        settler.added(device("1-2"), 0);
        settler.removed(device("1-3"), 10);
        QVERIFY(settler.nextDeadline());
        settler.reset();
        QVERIFY(!settler.nextDeadline());
        QVERIFY(settler.expire(100000).empty());
        // A plug-in right after is alone again.
        QCOMPARE(settler.added(device("1-4"), 20).size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(PlugSettlerTest)
#include "tst_PlugSettler.moc"
