#include "Actions/OpenAppAction.h"
#include "Actions/PanicAction.h"
#include "Actions/ShowDesktopAction.h"
#include "Platform/Linux/Windows/Sway/SwayDesktop.h"
#include "Platform/Linux/Windows/Sway/SwayIpc.h"
#include "Platform/Linux/Windows/Sway/SwayWorkspace.h"
#include "Platform/OutputVolume.h"
#include "support/LogCapture.h"
#include "support/SwayClients.h"
#include "support/fakes/FakeOutputVolume.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A Wayland surface is mapped only once it has content, so the fill is what makes this window a
// view that sway can list.
class OwnWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::gray);
    }
};

// Does not return null: qFatal ends the whole test program when there is no connection, so callers
// pass the result on unchecked.
std::shared_ptr<SwayIpc> connectToSway()
{
    QString error;
    std::shared_ptr<SwayIpc> ipc = SwayIpc::connect(&error);
    if (!ipc)
        qFatal("sway does not answer: %s", qPrintable(error));
    return ipc;
}

// Turns the coroutine into a blocking call. waitFor() runs an event loop until the action
// finishes, so replies from sway still come in meanwhile.
ActionResult run(ActionHandler &action)
{
    return QCoro::waitFor(action.execute(TriggerEvent{}));
}

// A count other than one only prints a warning. With no view the caller gets a default-built View,
// with several the first, and the caller's own comparison decides the test.
SwayClients::View only(const QString &appId)
{
    const QList<SwayClients::View> views = SwayClients::views(appId);
    if (views.size() != 1)
        qWarning("%lld views of %s", qint64(views.size()), qPrintable(appId));
    return views.value(0);
}

} // namespace

class SwayActionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes an entry whose Exec line starts the test window program with appId as its argument;
    // extra is appended as whole lines and so needs its own line break. The name also becomes the
    // file name, and with it the desktop-file id: "JM.Eta" gives JM.Eta.desktop. The file is
    // closed on return, before an action reads it, and stays until the test object goes.
    QString desktopFile(const QString &name, const QString &appId, const QString &extra = {})
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %3\n%4")
                       .arg(name, QStringLiteral(JOLTMATE_WAYLAND_WINDOW), appId, extra)
                       .toUtf8());
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Under another platform plugin our own window would not be a sway view. A failure here
        // stops the run before the first test.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // Qt's Wayland plugin sends this name as the app_id, so it must be set before a window is
        // created. The panic test finds its own view by it.
        QGuiApplication::setDesktopFileName(QStringLiteral("com.joltmate.Joltmate"));
    }

    // Hides every other application's views into the scratchpad, leaves ours and the one
    // the user keeps there; brings each back where it was (tiled or floating, its own
    // workspace), the last hidden in front, and the volume as read.
    void panicEngagesAndRestores()
    {
        SwayClients sway;
        OwnWindow own;
        own.resize(100, 100);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own, 20000));
        sway.start("jm.alpha", 2);
        sway.start("jm.floating");
        QVERIFY(SwayClients::run("[app_id=jm.floating] floating enable"));
        sway.start("jm.kept");
        QVERIFY(SwayClients::run("[app_id=jm.kept] move scratchpad"));
        QVERIFY(SwayClients::run("workspace 2"));
        sway.start("jm.elsewhere");
        QVERIFY(SwayClients::run("workspace 1"));
        const qint64 ownView = SwayClients::views("com.joltmate.Joltmate").value(0).id;
        QVERIFY(ownView);
        QList<SwayClients::View> before;
        for (const char *id : {"jm.alpha", "jm.floating", "jm.elsewhere"})
            before << SwayClients::views(id);
        QCOMPARE(before.size(), 4);

        auto volume = std::make_shared<FakeOutputVolume>();
        // The volume is the sound server's affair, tested on its own; here it only has to hold.
        volume->level = 0.37f;
        PanicAction panic(std::make_shared<SwayWorkspace>(connectToSway()), volume);
        QVERIFY(run(panic).succeeded());
        QVERIFY(panic.isPanicActive());
        QCOMPARE(panic.hiddenAppBundleIDs(),
                 (QStringList{"jm.alpha", "jm.floating", "jm.elsewhere"}));
        QCOMPARE(*volume->level, 0.0f);
        for (const auto &v : before)
            QCOMPARE(SwayClients::view(v.id).workspace, QStringLiteral("__i3_scratch"));
        QCOMPARE(SwayClients::view(ownView).workspace, QStringLiteral("1"));
        QCOMPARE(only("jm.kept").workspace, QStringLiteral("__i3_scratch"));

        QVERIFY(run(panic).succeeded());
        QVERIFY(!panic.isPanicActive());
        QCOMPARE(*volume->level, 0.37f);
        for (const auto &v : before) {
            const SwayClients::View now = SwayClients::view(v.id);
            QCOMPARE(now.workspace, v.workspace);
            QCOMPARE(now.floating, v.floating);
        }
        QCOMPARE(only("jm.kept").workspace, QStringLiteral("__i3_scratch"));
        QCOMPARE(SwayClients::focusedView(), only("jm.elsewhere").id);
        QVERIFY(SwayClients::run("workspace 1"));
    }

    // The layout comes back as it was: tiles in their order (not the order panic restores
    // the applications in), a floating view at its own size and place rather than centred.
    void panicRestoresTheLayout()
    {
        SwayClients sway;
        for (const char *id : {"jm.first", "jm.second", "jm.third"})
            sway.start(id);
        QVERIFY(SwayClients::run("[app_id=jm.third] move left, move left")); // third first
        sway.start("jm.afloat");
        QVERIFY(SwayClients::run("[app_id=jm.afloat] floating enable, resize set width 380 px "
                                 "height 240 px, move absolute position 100 px 125 px"));
        const auto tiles = [] {
            QList<SwayClients::View> views;
            for (const char *id : {"jm.first", "jm.second", "jm.third"})
                views << SwayClients::views(id);
            std::sort(views.begin(), views.end(),
                      [](const auto &a, const auto &b) { return a.rect.x() < b.rect.x(); });
            QStringList order;
            for (const auto &v : views)
                order << v.appId;
            return order;
        };
        const QStringList order = tiles();
        QCOMPARE(order, (QStringList{"jm.third", "jm.first", "jm.second"}));
        // Once sway has settled the view: with a title bar of its own the tree's rect leaves
        // it out of the 240 px; a view that draws its own decorations keeps all of them.
        QRect floating;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QRect before = only("jm.afloat").rect;
                QTest::qWait(300);
                floating = only("jm.afloat").rect;
                return floating == before && floating.height() <= 240 && floating.width() <= 380;
            }(),
            20000);

        PanicAction panic(std::make_shared<SwayWorkspace>(connectToSway()),
                          std::make_shared<FakeOutputVolume>());
        QVERIFY(run(panic).succeeded());
        QCOMPARE(only("jm.first").workspace, QStringLiteral("__i3_scratch"));
        QVERIFY(run(panic).succeeded());
        QCOMPARE(tiles(), order);
        QCOMPARE(only("jm.afloat").rect, floating);
        QVERIFY(only("jm.afloat").floating);
    }

    // An application that quits during panic is skipped; one launched during panic is left
    // alone.
    void panicRestoreSkipsTheGoneAndTheNew()
    {
        SwayClients sway;
        QProcess *leaving = sway.start("jm.leaving");
        sway.start("jm.staying");
        PanicAction panic(std::make_shared<SwayWorkspace>(connectToSway()),
                          std::make_shared<FakeOutputVolume>());
        QVERIFY(run(panic).succeeded());
        leaving->kill();
        QVERIFY(sway.waitForViews("jm.leaving", 0));
        sway.start("jm.newcomer");
        QVERIFY(SwayClients::run("[app_id=jm.newcomer] move scratchpad"));
        QVERIFY(run(panic).succeeded());
        QCOMPARE(only("jm.staying").workspace, QStringLiteral("1"));
        QCOMPARE(only("jm.newcomer").workspace, QStringLiteral("__i3_scratch"));
    }

    // Each output shows an empty workspace, then the one it showed before; no view moves.
    // Workspace names go to sway quoted, whatever they hold.
    void showDesktopOnAndOff_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<int>("outputs");
        QTest::newRow("one output") << "1" << 1;
        // Unquoted, the semicolon would end the workspace command and sway would run "kill" as the
        // next one. The comma in the row below separates commands too.
        QTest::newRow("double quote and separator") << "we\"ird; kill" << 1;
        QTest::newRow("single quote and separator") << "it's, mine" << 1;
        // Has to stay last: the test does not remove an output it creates, and the one-output rows
        // demand exactly one visible workspace.
        QTest::newRow("two outputs") << "1" << 2;
    }
    void showDesktopOnAndOff()
    {
        QFETCH(QString, workspace);
        QFETCH(int, outputs);
        SwayClients sway;
        if (outputs == 2 && SwayClients::visibleWorkspaces().size() < 2)
            QVERIFY(SwayClients::run("create_output"));
        QVERIFY(SwayClients::run("workspace " + SwayIpc::quoted(workspace).value()));
        sway.start("jm.shown");
        const QStringList shownBefore = SwayClients::visibleWorkspaces();
        QCOMPARE(shownBefore.size(), outputs);
        const SwayClients::View view = only("jm.shown");

        // In place before the action exists, so that a message from either of its two runs is
        // caught.
        LogCapture log;
        ShowDesktopAction action(std::make_shared<SwayDesktop>(connectToSway()));
        QVERIFY(run(action).succeeded());
        const QStringList desktops = SwayClients::visibleWorkspaces();
        QCOMPARE(desktops.size(), outputs);
        for (const QString &name : desktops) {
            QVERIFY2(name.startsWith("desktop"), qPrintable(name));
            // The name must be new as well: an action that stayed on the workspace already shown
            // would not count as showing the desktop.
            QVERIFY(!shownBefore.contains(name));
        }
        QCOMPARE(only("jm.shown").workspace, workspace);

        QVERIFY(run(action).succeeded());
        QCOMPARE(SwayClients::visibleWorkspaces(), shownBefore);
        // Checked apart from the visible workspaces: with two outputs both can show the right one
        // while the focus has landed on the other output.
        QCOMPARE(SwayClients::focusedWorkspace(), workspace);
        QCOMPARE(only("jm.shown").id, view.id);
        QCOMPARE(log.messages("ShowDesktopAction"), QStringList());
        QVERIFY(SwayClients::run("workspace 1"));
    }

    // Running: focused, no second instance; recognised by StartupWMClass or by the
    // desktop-file id against the app_id, case-insensitively.
    void openAppActivatesARunningClient_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("extra");
        // The file name Zeta does not match jm.zeta, so only the StartupWMClass line can lead to
        // the window.
        QTest::newRow("StartupWMClass") << "Zeta"
                                        << "jm.zeta"
                                        << "StartupWMClass=jm.zeta\n";
        // No StartupWMClass here, and the id differs from the app_id in case alone.
        QTest::newRow("desktop-file id") << "JM.Eta"
                                         << "jm.eta"
                                         << "";
    }
    void openAppActivatesARunningClient()
    {
        QFETCH(QString, file);
        QFETCH(QString, appId);
        QFETCH(QString, extra);
        SwayClients sway;
        sway.start(appId);
        sway.start("jm.other");
        // The focus must start elsewhere, or finding it on the wanted client later would prove
        // nothing.
        QCOMPARE(SwayClients::focusedView(), only("jm.other").id);
        LogCapture log;
        OpenAppAction action(std::make_shared<SwayWorkspace>(connectToSway()));
        action.setAppPath(desktopFile(file, appId, extra));
        const ActionResult result = run(action);
        QVERIFY2(result.succeeded(), qPrintable(result.error() ? result.error()->description : ""));
        QCOMPARE(SwayClients::focusedView(), only(appId).id);
        QTest::qWait(300); // a second instance would have mapped by now
        QCOMPARE(SwayClients::views(appId).size(), 1);
        QCOMPARE(log.messages("OpenAppAction"), QStringList());
    }

    // Also out of the scratchpad, where panic or the user put it.
    void openAppBringsBackAHiddenClient()
    {
        SwayClients sway;
        sway.start("jm.theta");
        QVERIFY(SwayClients::run("[app_id=jm.theta] move scratchpad"));
        OpenAppAction action(std::make_shared<SwayWorkspace>(connectToSway()));
        action.setAppPath(desktopFile("Theta", "jm.theta", "StartupWMClass=jm.theta\n"));
        QVERIFY(run(action).succeeded());
        QCOMPARE(only("jm.theta").workspace, QStringLiteral("1"));
        QCOMPARE(SwayClients::focusedView(), only("jm.theta").id);
    }

    // A desktop file without StartupWMClass for a program the user also keeps in the
    // scratchpad (Exec=foot -T Notes beside a stashed foot): the stashed view is not the
    // application, so it stays where it is and the entry launches.
    void openAppLeavesTheUsersScratchpadAlone()
    {
        SwayClients sway;
        sway.start("jm.stashed");
        QVERIFY(SwayClients::run("[app_id=jm.stashed] move scratchpad"));
        OpenAppAction action(std::make_shared<SwayWorkspace>(connectToSway()));
        action.setAppPath(desktopFile("Notes", "jm.notes"));
        QVERIFY(run(action).succeeded());
        QVERIFY(sway.waitForViews("jm.notes", 1));
        QCOMPARE(only("jm.stashed").workspace, QStringLiteral("__i3_scratch"));
        ::kill(pid_t(only("jm.notes").pid), SIGTERM);
        QVERIFY(sway.waitForViews("jm.notes", 0));
    }

    void openAppLaunchesAMissingClient()
    {
        SwayClients sway;
        sway.start("jm.other");
        OpenAppAction action(std::make_shared<SwayWorkspace>(connectToSway()));
        action.setAppPath(desktopFile("Omega", "jm.omega", "StartupWMClass=jm.omega\n"));
        QVERIFY(run(action).succeeded());
        QVERIFY(sway.waitForViews("jm.omega", 1));
        // The focus can arrive after the view is listed, so both sides are read again until they
        // agree or the time runs out.
        QTRY_COMPARE(SwayClients::focusedView(), only("jm.omega").id);
        // Launched detached by the action: ended here.
        ::kill(pid_t(only("jm.omega").pid), SIGTERM);
        QVERIFY(sway.waitForViews("jm.omega", 0));
    }
};

QTEST_MAIN(SwayActionsTest)
#include "tst_SwayActions.moc"
