// Renders the settings window at its ideal size on each tab into PNG files named after
// the tab: a realistic log (one error with ten lines of output), the Actions tab
// unconfigured and configured, and General without a tray while panic mode is on. Run
// under the rig's X server: make screenshots.
#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Translations.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Views/SettingsWindow.h"
#include "Views/UpdateNoticeWindow.h"
#include "support/fakes/DeskDevices.h"
#include "support/fakes/FakeAccelerometer.h"
#include "support/fakes/FakeDeviceRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

LogEntry entry(const QString &source, const QString &path, const QString &output, bool isError,
               int secondsAgo)
{
    LogEntry e = LogEntry::make(source, path, output, isError);
    e.timestamp = QDateTime::currentDateTime().addSecs(-secondsAgo);
    return e;
}

void fillLog(LogStore &store)
{
    store.clear();
    store.append(
        entry(QStringLiteral("Panic Mode"), {}, QStringLiteral("Triggered by Slap"), false, 900));
    store.append(entry(QStringLiteral("Play Sound"), {},
                       QStringLiteral("Triggered by USB connected"), false, 600));
    store.append(entry(QStringLiteral("Shell Script"), {},
                       QStringLiteral("Triggered by USB disconnected"), false, 300));
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("line %1: rsync: [sender] failed to open \"/media/backup/%1\": "
                                "Permission denied (13)")
                     .arg(i);
    store.append(entry(QStringLiteral("Shell Script"),
                       QStringLiteral("/home/sam/Projects/automation/scripts/nightly/"
                                      "backup-to-external-drive-and-notify.sh"),
                       lines.join(u'\n'), true, 120));
    store.append(entry(QStringLiteral("Run Script"), QStringLiteral("/home/sam/notify.js"),
                       QStringLiteral("Notification shown"), false, 30));
    // A failed run as the coordinator records it: the action's name and the cause.
    store.append(entry(QStringLiteral("Lock Screen"), {},
                       QStringLiteral("org.freedesktop.login1: accepted the request, but the "
                                      "session was not locked within 1500 ms (no locker listens "
                                      "to logind)"),
                       true, 10));
}

bool shoot(SettingsWindow &settings, int tab, const QString &file)
{
    QQuickWindow *window = settings.window();
    window->setProperty("selectedTab", tab);
    settle(400);
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(file)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(file), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Translations::install(&app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // With a prefix: the window at the size it opens with on this screen (a small one),
    // each tab scrolled to its end too, as <prefix>-<tab>.png.
    const QString small = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);

    // A stand-in accelerometer so the General tab's plot has something to draw.
    PlatformServices services = PlatformServices::system();
    auto accelerometer = std::make_shared<FakeAccelerometer>();
    accelerometer->result.description =
        QStringLiteral("hidraw device /dev/hidraw2 (SPU accelerometer)");
    services.accelerometer = accelerometer;
    // The USB devices a desk has plugged in, for the device rules and the Add Device sheet.
    auto registry = std::make_shared<FakeDeviceRegistry>();
    registry->attached = {DeskDevices::rootHub(), DeskDevices::yubiKey("1-2", "9876543"),
                          DeskDevices::sanDiskUltra(), DeskDevices::galaxyPhone()};
    services.deviceRegistry = registry;
    AppViewModel viewModel(services);
    LogStore &log = LogStore::shared();
    // A trigger three minutes ago for the header, then the log the pictures show.
    viewModel.handleTrigger(
        TriggerEvent{TriggerType::slap, QDateTime::currentDateTimeUtc().addSecs(-180), {}});
    fillLog(log);
    SettingsWindow settings(&viewModel, &log);
    if (!settings.open())
        return 1;
    if (small.isEmpty())
        settings.window()->resize(1060, 780);
    // Three seconds of a resting laptop with two knocks, fed at 100 Hz as the reader would.
    // The slap stays unmapped meanwhile, so the knocks run nothing.
    viewModel.setTriggerSettings(TriggerSettings::defaults().with(
        QStringLiteral("slap"),
        TriggerSettings::defaults().config(QStringLiteral("slap")).withEnabled(false)));
    MotionSensorTrigger *sensor = viewModel.motionSensor();
    for (int i = 0; i < 300; ++i) {
        const double knock = (i == 120 || i == 230) ? 0.9 : 0.0;
        sensor->handleSample(0.01 * std::sin(i * 0.7), 0.01 * std::cos(i * 1.3), -1 + knock);
        settle(10);
    }
    viewModel.setTriggerSettings(TriggerSettings::defaults());
    viewModel.handleTrigger(
        TriggerEvent{TriggerType::slap, QDateTime::currentDateTimeUtc().addSecs(-180), {}});
    fillLog(log);

    if (!small.isEmpty()) {
        bool ok = true;
        const QStringList names{"General", "Triggers", "Actions", "Logs"};
        for (int tab = 0; tab < 4; ++tab) {
            const QString base = out + QLatin1Char('/') + small + QLatin1Char('-') + names[tab];
            ok = shoot(settings, tab, base + QStringLiteral(".png")) && ok;
            if (auto *area = settings.window()->findChild<QObject *>(QStringLiteral("pageArea"))) {
                area->setProperty("contentY", area->property("contentHeight").toReal() -
                                                  area->property("height").toReal());
                area->setProperty("contentX", area->property("contentWidth").toReal() -
                                                  area->property("width").toReal());
                settle(200);
                ok = settings.window()->grabWindow().save(base + QStringLiteral("-end.png")) && ok;
                area->setProperty("contentY", 0);
                area->setProperty("contentX", 0);
            }
        }
        return ok ? 0 : 1;
    }

    bool ok = shoot(settings, 0, out + QStringLiteral("/General.png"));
    // "Test your slap" after three slaps, each ringing for a few samples, the middle one too
    // soft to trigger: their peaks against the threshold on the plot, the newest in the line.
    viewModel.setSlapTestMode(true);
    const double ring[] = {0.25, 0.7, -0.45, 0.28, -0.14, 0.06};
    const struct {
        int at;
        double strength;
    } slaps[] = {{60, 1.3}, {150, 0.3}, {230, 0.8}};
    for (int i = 0; i < 280; ++i) {
        double swing = 0;
        for (const auto &slap : slaps)
            if (i >= slap.at && i < slap.at + 6)
                swing = ring[i - slap.at] * slap.strength;
        sensor->handleSample(0.01 * std::sin(i * 0.7) + 0.3 * swing, 0.01 * std::cos(i * 1.3),
                             -1 + swing);
        settle(10);
    }
    ok = shoot(settings, 0, out + QStringLiteral("/General-slap-test.png")) && ok;
    viewModel.setSlapTestMode(false);
    // The keyboard's focus ring, on the sensitivity slider as Tab leaves it.
    if (auto *row = settings.window()->findChild<QObject *>(QStringLiteral("sensitivityRow"))) {
        if (auto *slider = row->findChild<QQuickItem *>(QStringLiteral("slider"))) {
            slider->forceActiveFocus(Qt::TabFocusReason);
            settle(200);
            ok = settings.window()->grabWindow().save(out + QStringLiteral("/General-focus.png")) &&
                 ok;
            settings.window()->contentItem()->forceActiveFocus();
        }
    }
    ok = shoot(settings, 1, out + QStringLiteral("/Triggers.png")) && ok;
    ok = shoot(settings, 2, out + QStringLiteral("/Actions-unconfigured.png")) && ok;

    const QString home = QDir::homePath();
    QFile script(home + QStringLiteral("/backup.sh"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\necho done\n");
    script.close();
    viewModel.setShellScriptPath(script.fileName());
    viewModel.setOpenApp(QStringLiteral("/usr/share/applications/debian-xterm.desktop"),
                         QStringLiteral("debian-xterm"));
    viewModel.setAppleScriptSource(false, QString(),
                                   QStringLiteral("const greeting = \"Hello\";\ngreeting;"));
    viewModel.setSoundFile(home + QStringLiteral("/Music/very/long/folder/structure/for/"
                                                 "sounds/custom-alert-sound.wav"));
    settings.window()->setProperty("selectedTab", 0);
    settle(100);
    ok = shoot(settings, 2, out + QStringLiteral("/Actions-configured.png")) && ok;
    // Scrolled part of a row: the first cards go under the header.
    if (auto *page = settings.window()->findChild<QObject *>(QStringLiteral("page"))) {
        auto *tab = page->property("item").value<QObject *>();
        auto *scroll = tab ? tab->findChild<QObject *>(QStringLiteral("actionsScroll")) : nullptr;
        if (auto *flickable =
                scroll ? scroll->property("contentItem").value<QObject *>() : nullptr) {
            flickable->setProperty("contentY", 150);
            settle(200);
            ok = settings.window()->grabWindow().save(out +
                                                      QStringLiteral("/Actions-scrolled.png")) &&
                 ok;
            flickable->setProperty("contentY", 0);
            settle(100);
        } else {
            std::fprintf(stderr, "The Actions page's scroll view was not found.\n");
            ok = false;
        }
    }
    // The installed applications offered by the Open App card, the card scrolled into view.
    if (auto *page = settings.window()->findChild<QObject *>(QStringLiteral("page"))) {
        QObject *tab = page->property("item").value<QObject *>();
        QVariant found;
        QMetaObject::invokeMethod(tab, "card", Q_RETURN_ARG(QVariant, found),
                                  Q_ARG(QVariant, QStringLiteral("openAppCard")));
        auto *card = found.value<QQuickItem *>();
        for (QQuickItem *item = card ? card->parentItem() : nullptr; item;
             item = item->parentItem()) {
            if (item->inherits("QQuickFlickable")) {
                auto *content = item->property("contentItem").value<QQuickItem *>();
                item->setProperty("contentY",
                                  std::max(0.0, card->mapToItem(content, {0, 0}).y() - 20));
                break;
            }
        }
        if (card) {
            QMetaObject::invokeMethod(card, "openChooser");
            settle(300);
            ok = settings.window()->grabWindow().save(out +
                                                      QStringLiteral("/Actions-app-chooser.png")) &&
                 ok;
            if (auto *chooser = card->findChild<QObject *>(QStringLiteral("appChooser")))
                QMetaObject::invokeMethod(chooser, "close");
            settle(100);
        } else {
            std::fprintf(stderr, "The Open App card was not found.\n");
            ok = false;
        }
    }
    if (auto *page = settings.window()->findChild<QObject *>(QStringLiteral("page"))) {
        QMetaObject::invokeMethod(page->property("item").value<QObject *>(), "scrollToEnd");
        settle(200);
        const QImage image = settings.window()->grabWindow();
        ok = image.save(out + QStringLiteral("/Actions-configured-end.png")) && ok;
    }
    ok = shoot(settings, 3, out + QStringLiteral("/Logs.png")) && ok;
    // The long error output opened whole.
    if (auto *list = settings.window()->findChild<QQuickItem *>(QStringLiteral("entryList"))) {
        for (int i = 0; i < 6; ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                      Q_ARG(int, i));
            auto *more =
                row ? row->findChild<QQuickItem *>(QStringLiteral("expandButton")) : nullptr;
            if (more && more->isVisible()) {
                row->setProperty("expanded", true);
                settle(200);
                ok = settings.window()->grabWindow().save(out +
                                                          QStringLiteral("/Logs-expanded.png")) &&
                     ok;
                row->setProperty("expanded", false);
                break;
            }
        }
    }

    // Three device rules, and the Add Device sheet over them.
    DeviceRuleBook &rules = *viewModel.deviceRules();
    const QVariantList devices = rules.connectedDevices();
    rules.addLockOnRemoval(devices[0].toMap());
    rules.add(devices[1].toMap(), int(USBEventFilter::connectOnly),
              int(ActionType::runShellScript));
    rules.add(devices[2].toMap(), int(USBEventFilter::connectOnly), int(ActionType::playSound));
    ok = shoot(settings, 1, out + QStringLiteral("/Triggers-device-rules.png")) && ok;
    // The card of the page on screen: the window keeps other pages' items too.
    QObject *card = nullptr;
    for (QObject *candidate :
         settings.window()->findChildren<QObject *>(QStringLiteral("deviceRulesCard"))) {
        if (candidate->property("visible").toBool())
            card = candidate;
    }
    if (card) {
        QMetaObject::invokeMethod(card, "openAddDevice");
        ok = shoot(settings, 1, out + QStringLiteral("/Triggers-add-device.png")) && ok;
        if (auto *sheet = settings.window()->findChild<QObject *>(QStringLiteral("addDeviceSheet")))
            QMetaObject::invokeMethod(sheet, "close");
    } else {
        std::fprintf(stderr, "screenshots: no device rules card\n");
        ok = false;
    }
    log.clear();
    ok = shoot(settings, 3, out + QStringLiteral("/Logs-empty.png")) && ok;
    // Without a tray, while panic mode is on: the panel's banner in the sidebar. Only the
    // flag the window shows is set; nothing on the rig's display is hidden.
    fillLog(log);
    settings.setHasTray(false);
    viewModel.setIsPanicActive(true);
    ok = shoot(settings, 0, out + QStringLiteral("/General-no-tray-panic.png")) && ok;
    // Without a tray, a newer version: the notice beside the open settings window.
    UpdateNoticeWindow notice;
    // The headline the program gives (JoltmateApp::updateHeadline), in the session's language.
    if (notice.show(QCoreApplication::translate("JoltmateApp", "Joltmate %1 is available")
                        .arg(QStringLiteral("1.2.0")),
                    QStringLiteral("Faster slaps, and the log exports say why they fail."),
                    QUrl(QStringLiteral("https://joltmate.example/releases/1.2.0")))) {
        settle(300);
        const QImage image = notice.view()->grabWindow();
        const QString file = out + QStringLiteral("/Update-notice.png");
        ok = image.save(file) && ok;
        std::printf("%s (%dx%d)\n", qPrintable(file), image.width(), image.height());
    } else {
        ok = false;
    }
    return ok ? 0 : 1;
}
