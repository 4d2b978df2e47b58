#include "Actions/PanicAction.h"
#include "Actions/X11Clients.h"
#include "Platform/Linux/PulseOutputVolume.h"
#include "Platform/Linux/X11Workspace.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QPainter>
#include <QRasterWindow>
#include <QTest>

namespace {

void run(PanicAction &action)
{
    const ActionResult result = QCoro::waitFor(action.execute(TriggerEvent{}));
    QVERIFY(result.succeeded());
}

class OwnWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan);
    }
};

} // namespace

class PanicActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identity()
    {
        PanicAction action(std::make_shared<FakeWorkspace>(), std::make_shared<FakeOutputVolume>());
        QCOMPARE(action.id(), QStringLiteral("panic"));
        QCOMPARE(action.name(), QStringLiteral("Panic Mode"));
        QCOMPARE(action.actionType(), ActionType::panic);
        QVERIFY(!action.isPanicActive());
        QCOMPARE(action.previousVolume(), 1.0f);
    }

    // Accessory, hidden and own applications are skipped; a refusal or a missing
    // identifier records nothing; the rest is recorded in snapshot order.
    void engageHidesOrdinaryApplicationsInSnapshotOrder()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        auto vol = std::make_shared<FakeOutputVolume>();
        vol->level = 0.37f;
        ws->add("editor", QStringLiteral("org.example.Editor"));
        ws->add("agent", QStringLiteral("org.example.Agent"), ActivationPolicy::accessory);
        ws->add("minimised", QStringLiteral("org.example.Min"), ActivationPolicy::regular, true);
        ws->add("self", QStringLiteral("joltmate"));
        ws->add("anonymous", std::nullopt);
        ws->add("stubborn", QStringLiteral("org.example.Stubborn"))->hideSucceeds = false;
        ws->add("files", QStringLiteral("org.example.Files"));
        PanicAction action(ws, vol);

        run(action);
        QCOMPARE(ws->journal,
                 (QStringList{"hide editor", "hide anonymous", "hide stubborn", "hide files"}));
        QCOMPARE(action.hiddenAppBundleIDs(),
                 (QStringList{"org.example.Editor", "org.example.Files"}));
        QCOMPARE(action.previousVolume(), 0.37f);
        QCOMPARE(vol->level, 0.0f);
        QVERIFY(action.isPanicActive());
    }

    void absentOwnIdentifierMatchesAbsentOnly()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        ws->own = std::nullopt;
        ws->add("anonymous", std::nullopt);
        ws->add("named", QStringLiteral("org.example.Named"));
        PanicAction action(ws, std::make_shared<FakeOutputVolume>());
        run(action);
        QCOMPARE(ws->journal, QStringList{"hide named"});
    }

    // The quit one is skipped, the one launched meanwhile is untouched, and the volume is
    // the one read at the engage even though it changed in between.
    void restoreBringsBackRecordedApplicationsAndVolume()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        auto vol = std::make_shared<FakeOutputVolume>();
        vol->level = 0.37f;
        ws->add("a", QStringLiteral("A"));
        auto b = ws->add("b", QStringLiteral("B"));
        ws->add("c", QStringLiteral("C"));
        PanicAction action(ws, vol);
        run(action);

        ws->apps.removeOne(b);
        ws->add("late", QStringLiteral("Late"));
        vol->level = 0.8f;
        ws->journal.clear();
        run(action);
        QCOMPARE(ws->journal, (QStringList{"unhide a", "activate a", "unhide c", "activate c"}));
        QCOMPARE(vol->level, 0.37f);
        QVERIFY(action.hiddenAppBundleIDs().isEmpty());
        QVERIFY(!action.isPanicActive());
    }

    void twoInstancesAreRecordedTwiceAndTheFirstIsRestoredTwice()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        auto first = ws->add("first", QStringLiteral("Dup"));
        auto second = ws->add("second", QStringLiteral("Dup"));
        PanicAction action(ws, std::make_shared<FakeOutputVolume>());
        run(action);
        QCOMPARE(action.hiddenAppBundleIDs(), (QStringList{"Dup", "Dup"}));
        ws->journal.clear();
        run(action);
        QCOMPARE(ws->journal,
                 (QStringList{"unhide first", "activate first", "unhide first", "activate first"}));
        QVERIFY(!first->hidden);
        QVERIFY(second->hidden);
    }

    void withoutOutputDeviceTheVolumeIsLeftAlone()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        auto vol = std::make_shared<FakeOutputVolume>();
        vol->level = std::nullopt;
        PanicAction action(ws, vol);
        run(action);
        QCOMPARE(action.previousVolume(), 1.0f);
        run(action);
        QCOMPARE(vol->writes, 0);
    }

    void restoreWhileNotEngagedOnlySetsThePreviousVolume()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        auto vol = std::make_shared<FakeOutputVolume>();
        ws->add("a", QStringLiteral("A"));
        PanicAction action(ws, vol);
        action.restore();
        QVERIFY(ws->journal.isEmpty());
        QCOMPARE(vol->level, 1.0f);
        QVERIFY(!action.isPanicActive());
    }

    // On the real desktop: xterms under openbox, this process's own window, and the
    // PulseAudio null sink.
    void desktopRoundTrip()
    {
        X11Clients x;
        OwnWindow own;
        own.resize(200, 100);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own, 20000));

        QList<uint32_t> windows;
        QList<QProcess *> processes;
        for (const char *cls : {"JmOne", "JmTwo", "JmThree"}) {
            processes << x.startXterm(QString::fromLatin1(cls));
            windows << x.waitForWindow(processes.last()->processId());
            QVERIFY(windows.last() != 0);
        }
        QProcess *iconic = x.startXterm(QStringLiteral("JmIconic"), true);
        const uint32_t iconicWindow = x.waitForWindow(iconic->processId());
        QVERIFY(iconicWindow != 0);
        QTRY_VERIFY(x.isIconic(iconicWindow));
        const uint32_t ownWindow = uint32_t(own.winId());

        auto volume = std::make_shared<PulseOutputVolume>();
        QVERIFY2(volume->setMainVolume(0.37f), "PulseAudio with a default sink is needed");
        PanicAction action(std::make_shared<X11Workspace>(), volume);
        run(action);
        QCOMPARE(action.hiddenAppBundleIDs(), (QStringList{"JmOne", "JmTwo", "JmThree"}));
        for (const uint32_t w : windows)
            QTRY_VERIFY(x.isIconic(w));
        QVERIFY(!x.isIconic(ownWindow));
        QVERIFY(std::abs(*volume->mainVolume()) < 1e-4);
        QVERIFY(action.isPanicActive());

        // JmTwo quits, another application starts minimised, the user turns the volume up.
        processes[1]->kill();
        QTRY_VERIFY(!x.clients().contains(windows[1]));
        QProcess *late = x.startXterm(QStringLiteral("JmLate"), true);
        const uint32_t lateWindow = x.waitForWindow(late->processId());
        QTRY_VERIFY(x.isIconic(lateWindow));
        QVERIFY(volume->setMainVolume(0.8f));

        run(action);
        QTRY_VERIFY(!x.isIconic(windows[0]));
        QTRY_VERIFY(!x.isIconic(windows[2]));
        // Brought back in hiding order, so the last one hidden is in front.
        QTRY_COMPARE(x.activeWindow(), windows[2]);
        QVERIFY(x.isIconic(iconicWindow));
        QVERIFY(x.isIconic(lateWindow));
        QVERIFY(std::abs(*volume->mainVolume() - 0.37f) < 1e-4);
        QVERIFY(!action.isPanicActive());
    }

    // xterm runs one process per window: the three windows are one application, all
    // three come back, and the one the user had minimised before stays minimised.
    void desktopOneApplicationManyProcesses()
    {
        X11Clients x;
        QList<uint32_t> windows;
        for (int i = 0; i < 3; ++i)
            windows << x.waitForWindow(x.startXterm("JmMulti")->processId());
        const uint32_t minimised = x.waitForWindow(x.startXterm("JmMulti")->processId());
        QVERIFY(!windows.contains(0u) && minimised);
        x.iconify(minimised);
        QTRY_VERIFY(x.isIconic(minimised));
        // A second application, minimised whole by the user: not hidden, not restored.
        const uint32_t other = x.waitForWindow(x.startXterm("JmOther", true)->processId());
        QTRY_VERIFY(x.isIconic(other));

        PanicAction action(std::make_shared<X11Workspace>(), std::make_shared<PulseOutputVolume>());
        run(action);
        QCOMPARE(action.hiddenAppBundleIDs(), QStringList{"JmMulti"});
        for (const uint32_t w : windows)
            QTRY_VERIFY(x.isIconic(w));
        run(action);
        for (const uint32_t w : windows)
            QTRY_VERIFY(!x.isIconic(w));
        // Which of the three ends up focused is left to openbox, which under load passes
        // the focus between freshly mapped windows for seconds; the front-most application
        // is checked in desktopRoundTrip.
        QTest::qWait(200); // give a wrong map of the minimised windows the time to show
        QVERIFY(x.isIconic(minimised));
        QVERIFY(x.isIconic(other));
    }

    // The user's level above 100 % comes back as it was, not cut to 100 %.
    void restoresAVolumeAboveFullScale()
    {
        auto volume = std::make_shared<PulseOutputVolume>();
        QVERIFY2(volume->setMainVolume(1.3f), "PulseAudio with a default sink is needed");
        PanicAction action(std::make_shared<FakeWorkspace>(), volume);
        run(action);
        QVERIFY(std::abs(*volume->mainVolume()) < 1e-4);
        run(action);
        QVERIFY2(std::abs(*volume->mainVolume() - 1.3f) < 1e-4,
                 qPrintable(QString::number(*volume->mainVolume())));
    }

    void withoutSoundServerTheSinkIsUntouched()
    {
        auto real = std::make_shared<PulseOutputVolume>();
        QVERIFY(real->setMainVolume(0.6f));
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
        auto missing = std::make_shared<PulseOutputVolume>();
        QVERIFY(!missing->mainVolume());
        PanicAction action(std::make_shared<FakeWorkspace>(), missing);
        run(action);
        QCOMPARE(action.previousVolume(), 1.0f);
        run(action);
        qputenv("PULSE_SERVER", server);
        QVERIFY(std::abs(*real->mainVolume() - 0.6f) < 1e-4);
    }
};

QTEST_MAIN(PanicActionTest)
#include "tst_PanicAction.moc"
