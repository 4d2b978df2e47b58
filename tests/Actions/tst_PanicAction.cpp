#include "Actions/PanicAction.h"
#include "Actions/X11Clients.h"
#include "Platform/Linux/Audio/PulseOutputVolume.h"
#include "Platform/Linux/Windows/X11/X11Workspace.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QTest>

#include <csignal>

namespace {

// A failed check here marks the test as failed but returns only from this helper, so the caller's
// next lines still run.
void run(PanicAction &action)
{
    const ActionResult result = QCoro::waitFor(action.execute(TriggerEvent{}));
    QVERIFY(result.succeeded());
}

// A window of the test process itself, used to show that the action leaves its own application
// alone.
class OwnWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan);
    }
};

pid_t rigPulsePid()
{
    QFile file(qEnvironmentVariable("JOLTMATE_RIG_ROOT") + QStringLiteral("/pulse.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(file.readAll().trimmed().toInt());
}

QByteArray pactl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(5000))
        qFatal("pactl is needed: install the Debian package pulseaudio-utils");
    return p.readAllStandardOutput();
}

// The real sink whose level reads fail, as a stalled server's do; writes go through.
class LevelLost : public OutputVolume {
public:
    explicit LevelLost(std::shared_ptr<OutputVolume> real) : m_real(std::move(real)) {}
    std::optional<float> mainVolume() override { return std::nullopt; }
    bool setMainVolume(float volume) override { return m_real->setMainVolume(volume); }
    bool setMuted(bool muted) override { return m_real->setMuted(muted); }

private:
    std::shared_ptr<OutputVolume> m_real;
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
        QCOMPARE(action.previousVolume(), std::nullopt);
    }

    // Without window control panic still mutes, but the run fails and says why; the
    // restore that follows is an ordinary success.
    void withoutWindowControlTheRunFails()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        ws->noControl = QStringLiteral("this GNOME Wayland session does not let one application "
                                       "hide another's windows");
        auto vol = std::make_shared<FakeOutputVolume>();
        vol->level = 0.5f;
        PanicAction action(ws, vol);
        const ActionResult engaged = QCoro::waitFor(action.execute(TriggerEvent{}));
        QVERIFY(!engaged.succeeded());
        QCOMPARE(engaged.error()->description,
                 "Sound muted, but no window was hidden: this GNOME Wayland session does not let "
                 "one application hide another's windows");
        QCOMPARE(*vol->level, 0.0f);
        QVERIFY(action.isPanicActive());
        run(action);
        QCOMPARE(*vol->level, 0.5f);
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
        QCOMPARE(action.previousVolume(), std::optional(0.37f));
        QCOMPARE(vol->level, 0.0f);
        QVERIFY(!vol->muted);
        QVERIFY(action.isPanicActive());
    }

    // A desktop that takes every hide of a run in one request: the same applications are
    // asked, each answer counts for its own application, and the restore is one request in
    // hiding order.
    void aBatchingWorkspaceIsAskedOncePerRun()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        ws->batched = true;
        ws->add("editor", QStringLiteral("org.example.Editor"));
        ws->add("agent", QStringLiteral("org.example.Agent"), ActivationPolicy::accessory);
        ws->add("stubborn", QStringLiteral("org.example.Stubborn"))->hideSucceeds = false;
        ws->add("self", QStringLiteral("joltmate"));
        ws->add("files", QStringLiteral("org.example.Files"));
        PanicAction action(ws, std::make_shared<FakeOutputVolume>());
        run(action);
        QCOMPARE(ws->journal, QStringList{"hide editor stubborn files"});
        QCOMPARE(action.hiddenAppBundleIDs(),
                 (QStringList{"org.example.Editor", "org.example.Files"}));
        ws->journal.clear();
        run(action);
        QCOMPARE(ws->journal, QStringList{"restore editor files"});
        QVERIFY(!action.isPanicActive());
    }

    void absentOwnIdentifierMatchesAbsentOnly()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        // Two empty optionals compare equal, so with no identifier of our own an application
        // without one counts as ourselves and is skipped. In the test above, where the workspace
        // has an identifier, the anonymous one is hidden.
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

        // B stays in the action's record but no longer has a running application, so the restore
        // finds nothing for it and goes on to C.
        ws->apps.removeOne(b);
        ws->add("late", QStringLiteral("Late"));
        vol->level = 0.8f;
        // Drops the entries of the engage, so the comparison below covers the restore alone.
        ws->journal.clear();
        run(action);
        // Each application is unhidden and activated before the next one is touched, which leaves
        // the last recorded one in front.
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
        // The record holds identifiers and not application objects. Both entries read Dup, and
        // each lookup on restore yields the first match, so the second instance stays hidden.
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
        QCOMPARE(action.previousVolume(), std::nullopt);
        run(action);
        QCOMPARE(vol->writes, 0);
    }

    // A level that could not be read (a stalled server) is never guessed: the engage mutes
    // with the switch and leaves the level, the restore only clears the switch, so a user
    // at 37 % does not come back at 100 %.
    void anUnreadableLevelMutesWithTheSwitch()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        auto vol = std::make_shared<FakeOutputVolume>();
        vol->level = 0.37f;
        vol->readFails = true;
        PanicAction action(ws, vol);
        run(action);
        QVERIFY(vol->muted);
        QCOMPARE(vol->level, std::optional(0.37f));
        QCOMPARE(action.previousVolume(), std::nullopt);
        vol->readFails = false;
        run(action);
        QVERIFY(!vol->muted);
        QCOMPARE(vol->level, std::optional(0.37f));
        // A later engage that reads the level works by level again.
        run(action);
        QCOMPARE(vol->level, std::optional(0.0f));
        QVERIFY(!vol->muted);
        run(action);
        QCOMPARE(vol->level, std::optional(0.37f));
    }

    // Touches no application; writes only a level it read, never one it would guess.
    void restoreWhileNotEngagedWritesOnlyALevelItRead()
    {
        auto ws = std::make_shared<FakeWorkspace>();
        auto vol = std::make_shared<FakeOutputVolume>();
        vol->level = 0.37f;
        ws->add("a", QStringLiteral("A"));
        PanicAction action(ws, vol);
        action.restore();
        QVERIFY(ws->journal.isEmpty());
        QCOMPARE(vol->writes, 0);
        QVERIFY(!action.isPanicActive());
        run(action);
        run(action);
        vol->level = 0.8f;
        action.restore();
        QCOMPARE(vol->level, std::optional(0.37f));
        QVERIFY(ws->journal.count("unhide a") == 1);
    }

    // On the real desktop: xterms under openbox, this process's own window, and the
    // PulseAudio null sink.
    void desktopRoundTrip()
    {
        X11Clients x;
        OwnWindow own;
        own.resize(200, 100);
        own.show();
        // The window must really be on screen before the run; otherwise finding it not minimised
        // afterwards would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&own, 20000));

        QList<uint32_t> windows;
        QList<QProcess *> processes;
        // Each window is awaited before the next xterm starts, which fixes their order as JmOne,
        // JmTwo, JmThree. The recorded list and the window in front after the restore both depend
        // on it.
        for (const char *cls : {"JmOne", "JmTwo", "JmThree"}) {
            processes << x.startXterm(QString::fromLatin1(cls));
            windows << x.waitForWindow(processes.last()->processId());
            QVERIFY(windows.last() != 0);
        }
        // Minimised before the engage, so it must be missing from the record and still be
        // minimised at the end.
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
        // PulseAudio keeps volumes as integer steps, so a level read back can differ slightly from
        // the float that was set. Hence the tolerance here and below.
        QVERIFY(std::abs(*volume->mainVolume()) < 1e-4);
        QVERIFY(action.isPanicActive());

        // JmTwo quits, another application starts minimised, the user turns the volume up.
        processes[1]->kill();
        // Killing the process does not remove the window at once. The restore has to see the
        // application as gone, so the test waits until the client list has dropped it.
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
        // Checked after the restored windows have come up, so a wrongly restored one has had time
        // to show as well.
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
        // waitForWindow gives 0 when no window appeared, so both parts check that all four xterms
        // are there.
        QVERIFY(!windows.contains(0u) && minimised);
        x.iconify(minimised);
        QTRY_VERIFY(x.isIconic(minimised));
        // A second application, minimised whole by the user: not hidden, not restored.
        const uint32_t other = x.waitForWindow(x.startXterm("JmOther", true)->processId());
        QTRY_VERIFY(x.isIconic(other));

        PanicAction action(std::make_shared<X11Workspace>(), std::make_shared<PulseOutputVolume>());
        run(action);
        // Several processes of one class give a single entry here, unlike the two fake instances
        // above, which are recorded separately.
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

    // The real server stalls while panic reads the level (SIGSTOP), then answers again:
    // the restore leaves the user's 37 % and clears the mute switch. Through a reader that
    // loses the level while the server works, the switch is what silences the sink.
    void aStalledServerKeepsTheUsersLevel()
    {
        const pid_t server = rigPulsePid();
        QVERIFY2(server > 0, "run under the rig with NEEDS pulse (no pulse.pid)");
        auto volume = std::make_shared<PulseOutputVolume>();
        QVERIFY2(volume->setMainVolume(0.37f), "PulseAudio with a default sink is needed");
        {
            PanicAction action(std::make_shared<FakeWorkspace>(), volume);
            QCOMPARE(::kill(server, SIGSTOP), 0);
            QTest::qWait(100);
            run(action); // the read and the mute time out
            QCOMPARE(::kill(server, SIGCONT), 0);
            QCOMPARE(action.previousVolume(), std::nullopt);
            run(action);
            QVERIFY2(std::abs(*volume->mainVolume() - 0.37f) < 1e-4,
                     qPrintable(QString::number(*volume->mainVolume())));
            QCOMPARE(pactl({"get-sink-mute", "nullsink"}).trimmed(), "Mute: no");
        }
        auto losesTheLevel = std::make_shared<LevelLost>(volume);
        PanicAction action(std::make_shared<FakeWorkspace>(), losesTheLevel);
        run(action);
        QCOMPARE(pactl({"get-sink-mute", "nullsink"}).trimmed(), "Mute: yes");
        QVERIFY(std::abs(*volume->mainVolume() - 0.37f) < 1e-4);
        run(action);
        QCOMPARE(pactl({"get-sink-mute", "nullsink"}).trimmed(), "Mute: no");
        QVERIFY(std::abs(*volume->mainVolume() - 0.37f) < 1e-4);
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
        QCOMPARE(action.previousVolume(), std::nullopt);
        run(action);
        qputenv("PULSE_SERVER", server);
        QVERIFY(std::abs(*real->mainVolume() - 0.6f) < 1e-4);
    }
};

QTEST_MAIN(PanicActionTest)
#include "tst_PanicAction.moc"
