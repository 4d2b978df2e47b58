// The tray panel against its icon on a real X server: opened above an icon at the foot
// of the screen, it is placed again when the panic banner makes it taller, so it never
// covers its icon or runs off the screen.
#include "App/AppViewModel.h"
#include "Platform/FeedFetch.h"
#include "Platform/Platform.h"
#include "Platform/PlatformServices.h"
#include "Platform/Updater.h"
#include "Updates/FeedUpdater.h"
#include "Views/TrayPanel.h"
#include "support/fakes/FakeAccelerometer.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

class TrayPanelPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void growingPanelIsPlacedAgain()
    {
        PlatformServices services = PlatformServices::system();
        services.accelerometer = std::make_shared<FakeAccelerometer>();
        services.workspace = std::make_shared<FakeWorkspace>();
        services.outputVolume = std::make_shared<FakeOutputVolume>();
        AppViewModel viewModel(services);
        const std::unique_ptr<Updater> updater =
            FeedUpdater::create(QString(), Platform::createFeedFetch());
        TrayPanel panel(&viewModel, updater.get());

        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A bottom panel's icon, near the right edge.
        const QRect icon(area.right() - 60, area.bottom() - 23, 24, 24);
        QSignalSpy shown(&panel, &TrayPanel::shown);
        panel.open(icon);
        QVERIFY(shown.wait(5000));
        QQuickView *view = panel.view();
        const int before = view->height();
        QVERIFY(view->geometry().bottom() < icon.top());

        viewModel.setIsPanicActive(true);
        QTRY_VERIFY(view->height() > before);
        QTRY_VERIFY2(view->geometry().bottom() < icon.top(),
                     qPrintable(QStringLiteral("panel %1,%2 %3x%4 over the icon at y %5")
                                    .arg(view->x())
                                    .arg(view->y())
                                    .arg(view->width())
                                    .arg(view->height())
                                    .arg(icon.top())));
        QVERIFY(area.contains(view->geometry()));
        panel.dismiss();
    }
};

QTEST_MAIN(TrayPanelPlacementTest)
#include "tst_TrayPanelPlacement.moc"
