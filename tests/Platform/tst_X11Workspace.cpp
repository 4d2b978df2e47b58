/*
 * Runs X11Workspace against real xterm windows and checks what it reports and what it can change.
 * X11Clients starts the clients and looks at the server independently, so the workspace's view can
 * be compared with the actual window state. Window managers act on requests in their own time, so
 * state changes are checked with the retrying macros. Each test waits for a client's window before
 * going on, because the expected counts and order depend on it.
 */
#include "Actions/X11Clients.h"
#include "Platform/Linux/Windows/X11/X11Workspace.h"
#include "support/LogCapture.h"

#include <QPainter>
#include <QRasterWindow>
#include <QTest>

namespace {

// Returns the one application with this identifier, or null when there are none or several. It
// asks the workspace on each call, which lets the retrying checks see a state that changes later.
std::shared_ptr<RunningApplication> only(X11Workspace &ws, const QString &id)
{
    const RunningApplications apps = ws.runningApplications(id);
    return apps.size() == 1 ? apps.first() : nullptr;
}

class OwnWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::gray);
    }
};

} // namespace

class X11WorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapshotDescribesEachInstance()
    {
        X11Clients x;
        OwnWindow own;
        own.resize(100, 100);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own, 20000));
        const uint32_t plain = x.waitForWindow(x.startXterm("JmPlain")->processId());
        const uint32_t iconic = x.waitForWindow(x.startXterm("JmIconic", true)->processId());
        const uint32_t dock = x.waitForWindow(x.startXterm("JmDock")->processId());
        x.waitForWindow(x.startXterm("JmTwin")->processId());
        x.waitForWindow(x.startXterm("JmTwin")->processId());
        QVERIFY(plain && iconic && dock);
        QTRY_VERIFY(x.isIconic(iconic));
        QProcess xprop;
        // The dock type is written onto the xterm from outside; "32a" tells xprop to store the
        // value as 32-bit atoms.
        xprop.start("xprop", {"-id", QString::number(dock), "-f", "_NET_WM_WINDOW_TYPE", "32a",
                              "-set", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK"});
        QVERIFY2(xprop.waitForFinished(5000) && xprop.exitCode() == 0,
                 "xprop is needed: install the Debian package x11-utils");

        X11Workspace ws;
        QVERIFY(ws.isConnected());
        // only() can be null, so the pointer is tested before its policy. The retry gives the new
        // window type time to show up as accessory.
        QTRY_VERIFY(only(ws, "JmDock") &&
                    only(ws, "JmDock")->activationPolicy() == ActivationPolicy::accessory);
        const auto p = only(ws, "JmPlain");
        QVERIFY(p);
        QCOMPARE(p->activationPolicy(), ActivationPolicy::regular);
        QVERIFY(!p->isHidden());
        QVERIFY(only(ws, "JmIconic")->isHidden());
        // Two processes with one application id are one application with both windows.
        QCOMPARE(ws.runningApplications("JmTwin").size(), 1);
        // This process's window carries our own identifier, whatever its WM_CLASS says.
        QCOMPARE(ws.runningApplications(*ws.ownBundleIdentifier()).size(), 1);
        QStringList order;
        for (const auto &app : ws.runningApplications())
            order << app->bundleIdentifier().value_or("?");
        // Follows the order in which the windows were opened, with this process first and JmTwin
        // listed once for its two processes.
        QCOMPARE(order, (QStringList{"joltmate", "JmPlain", "JmIconic", "JmDock", "JmTwin"}));
    }

    void hideAndUnhideChangeTheWindowState()
    {
        X11Clients x;
        const uint32_t w = x.waitForWindow(x.startXterm("JmToggle")->processId());
        X11Workspace ws;
        QVERIFY(only(ws, "JmToggle")->hide());
        // Each step is checked twice, on the server through x and again through ws, since hide()
        // returning true does not mean that the window is already iconic.
        QTRY_VERIFY(x.isIconic(w));
        QTRY_VERIFY(only(ws, "JmToggle")->isHidden());
        QVERIFY(only(ws, "JmToggle")->unhide());
        QTRY_VERIFY(!x.isIconic(w));
        QVERIFY(only(ws, "JmToggle")->activate());
        QTRY_COMPARE(x.activeWindow(), w);
    }

    // Batched lookups answer like single ones, in order, in two waits for the server.
    void lookUpsAreAnsweredInOrderWithTwoWaits()
    {
        X11Clients x;
        x.waitForWindow(x.startXterm("JmFirst")->processId());
        x.waitForWindow(x.startXterm("JmSecond")->processId());
        x.waitForWindow(x.startXterm("JmSecond")->processId());
        X11Workspace ws;
        // Three processes share two identifiers, so 2 is the full count.
        QTRY_COMPARE(ws.runningApplications().size(), 2);
        // The retry above has already raised the counter, so only the difference across the
        // batched call means anything.
        const int before = ws.roundTrips();
        const QList<RunningApplications> answers =
            ws.lookUpRunningApplications({"JmSecond", "JmGone", "JmFirst", "JmSecond"});
        QCOMPARE(ws.roundTrips() - before, 2);
        QCOMPARE(answers.size(), 4);
        QCOMPARE(answers[0].size(), 1);
        QCOMPARE(answers[0][0]->bundleIdentifier(), QString("JmSecond"));
        QVERIFY(answers[1].isEmpty());
        QCOMPARE(answers[2][0]->bundleIdentifier(), QString("JmFirst"));
        QCOMPARE(answers[3][0]->bundleIdentifier(), QString("JmSecond"));
    }

    void withoutDisplayEverythingIsEmpty()
    {
        const QByteArray display = qgetenv("DISPLAY");
        // Only connections opened from here on are affected: the application made by QTEST_MAIN
        // already has its own. The variable is put back before the log is compared.
        qunsetenv("DISPLAY");
        LogCapture log;
        X11Workspace ws;
        QVERIFY(ws.runningApplications().isEmpty());
        // The second read must stay as empty as the first without adding another line to the log.
        QVERIFY(ws.runningApplications().isEmpty());
        qputenv("DISPLAY", display);
        QCOMPARE(log.messages("Workspace"),
                 QStringList{"Workspace: no X11 display: DISPLAY is not set"});
    }
};

QTEST_MAIN(X11WorkspaceTest)
#include "tst_X11Workspace.moc"
