#include "Platform/Linux/QtScreenCapture.h"

#include <QTest>

// Runs without X11: the offscreen platform has no display to capture.
class QtScreenCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplayTheCaptureCannotStart()
    {
        QtScreenCapture capture;
        QVERIFY(capture.hasPermission());
        QCOMPARE(capture.screenCount(), 0);
        const CaptureResult result = QCoro::waitFor(capture.capture({"/tmp/never.png"}));
        QVERIFY(result.launchError);
        QVERIFY2(result.launchError->startsWith("no display to capture"),
                 qPrintable(*result.launchError));
        QVERIFY(!QFile::exists("/tmp/never.png"));
    }
};

QTEST_MAIN(QtScreenCaptureTest)
#include "tst_QtScreenCapture.moc"
