/*
 * Takes screenshots through the portal inside a live Wayland session and checks the files that
 * land on the desktop. initTestCase() is the gate: unless Qt runs on its wayland platform and the
 * factory returns the portal capture, Qt Test runs none of the others. The data-driven test then
 * runs with one output and with two. Its second row builds on the compositor the first one used,
 * and an output it adds stays there afterwards.
 */
#include "Actions/ScreenshotAction.h"
#include "Platform/Linux/Screenshots/PortalScreenCapture.h"
#include "Platform/Linux/Windows/Wayland/WaylandSession.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>

// The real thing: a headless sway, xdg-desktop-portal with its wlr backend, and this
// process as a Wayland client of sway.
class SwayScreenshotPortalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(WaylandSession::describe());
        QVERIFY(std::dynamic_pointer_cast<PortalScreenCapture>(Platform::createScreenCapture()));
    }

    // One file per output, each the size of its screen, and the portal's own file gone.
    void capturesEveryOutputToTheDesktop_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::newRow("one output") << 1;
        QTest::newRow("two outputs") << 2;
    }
    void capturesEveryOutputToTheDesktop()
    {
        QFETCH(int, outputs);
        // The new output reaches Qt as a Wayland event, after swaymsg has already exited, so the
        // screen count is retried rather than read once.
        if (QGuiApplication::screens().size() < outputs) {
            QProcess swaymsg;
            swaymsg.start("swaymsg", {"create_output"});
            QVERIFY2(swaymsg.waitForFinished(5000) && swaymsg.exitCode() == 0,
                     "swaymsg is needed (Debian package sway)");
            QTRY_COMPARE(QGuiApplication::screens().size(), outputs);
        }
        LogCapture log;
        ScreenshotAction action(Platform::createScreenCapture(), nullptr);
        TriggerEvent event;
        // One minute back in the first row and two in the second, so rows that run close together
        // get different timestamps.
        event.timestamp = QDateTime::currentDateTime().addSecs(-60 * outputs);
        const ActionResult result = QCoro::waitFor(action.execute(event));
        QVERIFY2(result.succeeded(), qPrintable(result.error() ? result.error()->description : ""));
        const QString time = ScreenshotAction::formatTimestamp(event.timestamp);
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const QString name =
                screens.size() == 1 ? QStringLiteral("Screenshot %1.png").arg(time)
                                    : QStringLiteral("Screenshot %1 (%2).png").arg(time).arg(i + 1);
            const QImage image(QDir(Paths::desktopDirectory()).filePath(name));
            QVERIFY2(!image.isNull(), qPrintable(name));
            // geometry() is in device-independent pixels and the file in physical ones: a 1280x720
            // screen at ratio 2 must give a 2560x1440 image.
            QCOMPARE(image.size(), screens[i]->geometry().size() * screens[i]->devicePixelRatio());
        }
        QVERIFY(!QFile::exists("/tmp/out.png"));
    }
};

QTEST_MAIN(SwayScreenshotPortalTest)
#include "tst_SwayScreenshotPortal.moc"
