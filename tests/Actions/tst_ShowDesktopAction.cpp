/*
 * Toggles the desktop through ShowDesktopAction on an X display and reads the state back with
 * X11Clients, then checks that a run without a display fails with a reason and one diagnostic
 * line.
 */
#include "Actions/ShowDesktopAction.h"
#include "Actions/X11Clients.h"
#include "Platform/Linux/Windows/X11/X11Desktop.h"
#include "support/LogCapture.h"

#include <QTest>

class ShowDesktopActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identity()
    {
        ShowDesktopAction action(std::make_shared<X11Desktop>());
        QCOMPARE(action.id(), QStringLiteral("showDesktop"));
        QCOMPARE(action.name(), QStringLiteral("Show Desktop"));
        QCOMPARE(action.actionType(), ActionType::showDesktop);
    }

    void twoRunsRevealThenRestore()
    {
        X11Clients x;
        QCOMPARE(x.showingDesktop(), 0u);
        LogCapture log;
        ShowDesktopAction action(std::make_shared<X11Desktop>());
        QVERIFY(QCoro::waitFor(action.execute(TriggerEvent{})).succeeded());
        // Polled, as the new state may become visible only after execute has finished. Waiting for
        // 1 here also keeps the second run from toggling too early.
        QTRY_COMPARE(x.showingDesktop(), 1u);
        QVERIFY(QCoro::waitFor(action.execute(TriggerEvent{})).succeeded());
        QTRY_COMPARE(x.showingDesktop(), 0u);
        QCOMPARE(log.messages("ShowDesktopAction"), QStringList());
    }

    void withoutDisplayOneDiagnosticAndAFailedRun()
    {
        const QByteArray display = qgetenv("DISPLAY");
        // Unset before the X11Desktop is made, so it finds no display from the beginning.
        qunsetenv("DISPLAY");
        LogCapture log;
        ShowDesktopAction action(std::make_shared<X11Desktop>());
        const ActionResult result = QCoro::waitFor(action.execute(TriggerEvent{}));
        // Put back before the checks, because a failed one would leave the function with DISPLAY
        // still missing.
        qputenv("DISPLAY", display);
        QVERIFY(!result.succeeded());
        QCOMPARE(result.error()->description, "no X11 display: DISPLAY is not set");
        QCOMPARE(log.messages("ShowDesktopAction"),
                 QStringList{"ShowDesktopAction: cannot toggle the desktop: no X11 display: "
                             "DISPLAY is not set"});
    }
};

QTEST_MAIN(ShowDesktopActionTest)
#include "tst_ShowDesktopAction.moc"
