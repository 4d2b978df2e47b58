// The update notice shown without a tray: drawn by Qt Quick with the software renderer while
// the settings window is on screen too (the pair that painted the old widget message box
// black), with its text and both buttons, and "Open Release Page" asking for the page.
#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Views/SettingsWindow.h"
#include "Views/UpdateNoticeWindow.h"
#include "support/fakes/FakeAccelerometer.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Pixels of the image close to the text colour (white at 0.92 over the dark background).
int brightPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) > 180;
    return count;
}

QRect sceneRect(QQuickItem *item, qreal ratio)
{
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(r.topLeft() * ratio, r.size() * ratio).toAlignedRect();
}

} // namespace

class UpdateNoticeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsItsTextAndButtonsBesideTheSettingsWindow()
    {
        PlatformServices services = PlatformServices::system();
        services.accelerometer = std::make_shared<FakeAccelerometer>();
        AppViewModel viewModel(services);
        LogStore log(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
        SettingsWindow settings(&viewModel, &log);
        QVERIFY(settings.open());
        QVERIFY(QTest::qWaitForWindowExposed(settings.window()));

        UpdateNoticeWindow notice;
        const QUrl page(QStringLiteral("https://joltmate.example/releases/1.2.0"));
        QVERIFY(notice.show(QStringLiteral("Joltmate 1.2.0 is available"),
                            QStringLiteral("Faster slaps"), page));
        QQuickView *view = notice.view();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(view->title(), QStringLiteral("Joltmate"));
        auto *message = view->rootObject()->findChild<QQuickItem *>("noticeMessage");
        auto *details = view->rootObject()->findChild<QQuickItem *>("noticeDetails");
        auto *open = view->rootObject()->findChild<QQuickItem *>("openButton");
        auto *close = view->rootObject()->findChild<QQuickItem *>("closeButton");
        QVERIFY(message && details && open && close);
        QCOMPARE(message->property("text").toString(), "Joltmate 1.2.0 is available");
        QCOMPARE(details->property("text").toString(), "Faster slaps");
        QCOMPARE(open->property("text").toString(), "Open Release Page");

        // Painted: the message's glyphs show bright on the dark window, and the buttons lie
        // inside it.
        QTest::qWait(100);
        const QImage image = view->grabWindow();
        QVERIFY(!image.isNull());
        const qreal ratio = image.devicePixelRatio();
        QVERIFY2(brightPixels(image, sceneRect(message, ratio)) > 30, "the message is not drawn");
        QVERIFY2(brightPixels(image, image.rect()) < image.width() * image.height() / 4,
                 "the window is not the dark notice");
        for (QQuickItem *button : {open, close}) {
            QVERIFY(button->isVisible() && button->width() > 40 && button->height() > 15);
            QVERIFY(QRectF(QPointF(), view->size())
                        .contains(button->mapRectToScene(
                            QRectF(0, 0, button->width(), button->height()))));
        }

        QSignalSpy requested(&notice, &UpdateNoticeWindow::releasePageRequested);
        const QPointF centre = open->mapToScene(QPointF(open->width() / 2, open->height() / 2));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().toUrl(), page);
        QTRY_VERIFY(!view->isVisible());
    }
};

QTEST_MAIN(UpdateNoticeTest)
#include "tst_UpdateNotice.moc"
