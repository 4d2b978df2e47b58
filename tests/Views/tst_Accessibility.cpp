// Every window as a screen reader meets it: the program with Qt's AT-SPI bridge on, on the
// rig's session bus with the accessibility bus (at-spi-bus-launcher), its tree walked over
// AT-SPI (atspi-walk.py) in each state a user can bring a window into: every tab of the
// settings window, the Actions page scrolled through all its cards, the Triggers tab's
// sheet, alert, rules and open picker, the app chooser, the log with entries, the tray
// panel, the welcome window and the update notice. Every control on screen has a name, a
// role that says what it is and a place in the Tab order; no two are named alike in one
// container; every window has a title. The Tab order, which the bridge cannot tell, is
// checked in the windows' own items.
#include "App/AppViewModel.h"
#include "Core/ActionType.h"
#include "Logging/LogStore.h"
#include "Platform/AccessGrant.h"
#include "Platform/DesktopIntegration.h"
#include "Platform/FeedFetch.h"
#include "Platform/Permissions.h"
#include "Platform/Platform.h"
#include "Updates/FeedUpdater.h"
#include "Views/SettingsWindow.h"
#include "Views/TrayPanel.h"
#include "Views/UpdateNoticeWindow.h"
#include "Views/WelcomeWindow.h"
#include "support/fakes/DeskDevices.h"
#include "support/fakes/FakeAccelerometer.h"
#include "support/fakes/FakeDeviceRegistry.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

constexpr auto launcher = "/usr/libexec/at-spi-bus-launcher";
constexpr int waitMs = 20000;

// The welcome window's two questions, answered as the row needs.
class StatedPermissions : public Permissions {
public:
    bool windowControl = false;
    bool canControlOtherWindows() override { return windowControl; }
    AccelerometerDevice::Access accelerometerAccess() override
    {
        return AccelerometerDevice::Access::denied;
    }
};

// GNOME on Wayland before its extension is on: the trust row's own button.
class StandInIntegration : public DesktopIntegration {
public:
    QString neededText() const override
    {
        return QStringLiteral("GNOME needs the Joltmate extension to control windows.");
    }
    QString enableTitle() const override { return QStringLiteral("Turn On the Extension"); }
    Outcome enable() override { return {}; }
};

// The walker, one per row: each walk() prints the faults not seen before in this row.
class Walker {
public:
    bool start()
    {
        m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {QFINDTESTDATA("atspi-walk.py"), QString::number(QCoreApplication::applicationPid())});
        return m_process.waitForStarted();
    }
    // False when the walk did not end; its faults are added to faults().
    bool walk() { return run("walk\n", {}); }
    // The walk of the window that holds the focus once giveFocus has moved it there.
    bool walkFocused(const std::function<void()> &giveFocus) { return run("focus\n", giveFocus); }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
    QStringList faults() const { return m_faults; }
    int checked() const { return m_checked; }
    void finish()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

private:
    bool run(const QByteArray &command, const std::function<void()> &onListening)
    {
        m_process.write(command);
        // The walk runs while this event loop answers it: one that wakes on each request,
        // since a polling wait would hold every answer up by its sleep.
        QEventLoop loop;
        const auto ended = [&] {
            m_pending += QString::fromUtf8(m_process.readAllStandardOutput());
            // Once for each time the walker asks: the focus moves on by one more control.
            while (onListening && m_pending.contains(QLatin1String("listening\n"))) {
                m_pending.remove(m_pending.indexOf(QLatin1String("listening\n")), 10);
                onListening();
            }
            return (m_pending.contains(QLatin1String("walked ")) &&
                    m_pending.endsWith(QLatin1Char('\n'))) ||
                   m_process.state() == QProcess::NotRunning;
        };
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
            if (ended())
                loop.quit();
        });
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!ended())
            loop.exec();
        const bool walked = ended() && m_process.state() == QProcess::Running;
        const QStringList lines = m_pending.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_pending.clear();
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("walked ")))
                m_checked = line.mid(7).toInt();
            else
                m_faults << line;
        }
        return walked;
    }

    QProcess m_process;
    QString m_pending;
    QStringList m_faults;
    int m_checked = 0;
};

// The first visible item of that name under root, through the visual tree: items a Loader
// made have no QObject parent to find them by.
QQuickItem *visibleItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = visibleItem(child, name))
            return found;
    }
    return nullptr;
}

// The bridge cannot tell the Tab order: Qt reports every button, tab and label focusable.
// So it is checked in the window's own items: an enabled control that shows in the
// accessible tree is a Tab stop (a tab: it, or its row through another tab), and whatever
// answers a click (a tap handler, a pointing-hand mouse area) is such a control.
bool inTree(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    QAccessibleInterface *parent = iface ? iface->parent() : nullptr;
    return parent && parent->indexOfChild(iface) >= 0;
}

QAccessible::Role roleOf(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface && inTree(item) ? iface->role() : QAccessible::NoRole;
}

bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

bool isTabStop(QQuickItem *item, QAccessible::Role role)
{
    if (item->activeFocusOnTab())
        return true;
    if (role != QAccessible::PageTab || !item->parentItem())
        return false;
    const QList<QQuickItem *> row = item->parentItem()->childItems();
    return std::any_of(row.begin(), row.end(), [](QQuickItem *tab) {
        return tab->isVisible() && tab->activeFocusOnTab() && roleOf(tab) == QAccessible::PageTab;
    });
}

QString describe(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return QStringLiteral("%1 '%2' (%3)")
        .arg(QString::fromLatin1(item->metaObject()->className()),
             iface ? iface->text(QAccessible::Name) : QString(), item->objectName());
}

void collectKeyboardFaults(QQuickItem *item, QStringList &faults)
{
    if (!item->isVisible())
        return;
    const QAccessible::Role role = roleOf(item);
    if (item->isEnabled() && isControlRole(role) && !isTabStop(item, role))
        faults << QStringLiteral("not in the Tab order: ") + describe(item);
    bool clickable = item->isEnabled() && item->inherits("QQuickMouseArea") &&
                     item->property("cursorShape").toInt() == Qt::PointingHandCursor;
    for (QObject *child : item->children())
        clickable = clickable ||
                    (child->inherits("QQuickTapHandler") && child->property("enabled").toBool());
    if (clickable) {
        QQuickItem *control = item;
        while (control && !isControlRole(roleOf(control)))
            control = control->parentItem();
        if (!control)
            faults << QStringLiteral("answers a click but is no control: ") + describe(item) +
                          (item->parentItem()
                               ? QStringLiteral(" in ") + describe(item->parentItem())
                               : QString());
    }
    for (QQuickItem *child : item->childItems())
        collectKeyboardFaults(child, faults);
}

QObject *page(SettingsWindow &settings)
{
    QObject *loader = settings.window()->findChild<QObject *>(QStringLiteral("page"));
    return loader ? loader->property("item").value<QObject *>() : nullptr;
}

// The first flickable that holds item, scrolled so that item sits near its top.
void scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable")) {
            auto *content = up->property("contentItem").value<QQuickItem *>();
            const qreal most = std::max(0.0, up->property("contentHeight").toReal() - up->height());
            up->setProperty("contentY",
                            std::clamp(item->mapToItem(content, {0, 0}).y() - 20, 0.0, most));
            return;
        }
    }
}

LogEntry entry(const QString &source, const QString &output, bool isError)
{
    return LogEntry::make(source, {}, output, isError);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    QProcess m_bus;

public:
    // Before the application exists: Qt reads it when it sets up its bridge.
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QString::fromLatin1(launcher)),
                 "at-spi-bus-launcher is missing: install the Debian package at-spi2-core");
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import gi; gi.require_version('Atspi', '2.0')")});
        QVERIFY2(probe.waitForFinished(waitMs) && probe.exitCode() == 0,
                 "AT-SPI for Python is missing: install the Debian packages python3-gi "
                 "gir1.2-atspi-2.0");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the rig's bus (NEEDS dbus)");
        m_bus.start(QString::fromLatin1(launcher), {QStringLiteral("--launch-immediately")});
        QVERIFY(m_bus.waitForStarted());
        QVERIFY2(QTest::qWaitFor(
                     [] {
                         return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                             QStringLiteral("org.a11y.Bus"));
                     },
                     waitMs),
                 "at-spi-bus-launcher did not take org.a11y.Bus");
        // An installed application for the app chooser, in the rig's own XDG_DATA_HOME.
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(folder));
        QFile desktop(folder + QStringLiteral("/org.example.Notes.desktop"));
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=true\n");
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        if (!m_bus.waitForFinished(5000))
            m_bus.kill();
    }

    // Each row: a window in one state, walked once or, where its content scrolls, at each
    // position; at least `least` controls must be seen, or the bridge was not reached.
    void everyControlIsNamedAndReachable_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("least");
        QTest::newRow("General") << "General" << 8;
        QTest::newRow("General, slap test") << "General, slap test" << 9;
        QTest::newRow("General, no tray, panic mode") << "General, no tray, panic" << 9;
        QTest::newRow("Triggers") << "Triggers" << 10;
        QTest::newRow("Triggers, device rules") << "Triggers, device rules" << 16;
        QTest::newRow("Triggers, add-device sheet") << "Triggers, add-device sheet" << 8;
        QTest::newRow("Triggers, script alert") << "Triggers, script alert" << 6;
        QTest::newRow("Triggers, action picker open") << "Triggers, picker open" << 12;
        QTest::newRow("Actions, every card") << "Actions" << 12;
        QTest::newRow("Actions, custom sound and inline script") << "Actions, other modes" << 12;
        QTest::newRow("Actions, app chooser") << "Actions, app chooser" << 8;
        QTest::newRow("Logs, empty") << "Logs, empty" << 4;
        QTest::newRow("Logs, entries") << "Logs, entries" << 10;
        QTest::newRow("Tray panel") << "Tray panel" << 4;
        QTest::newRow("Tray panel, panic mode") << "Tray panel, panic" << 5;
        QTest::newRow("Welcome, window control missing") << "Welcome, missing" << 2;
        QTest::newRow("Welcome, window control granted") << "Welcome, granted" << 1;
        QTest::newRow("Welcome, GNOME extension off") << "Welcome, GNOME" << 2;
        QTest::newRow("Update notice") << "Update notice" << 2;
    }
    void everyControlIsNamedAndReachable()
    {
        QFETCH(QString, scene);
        QFETCH(int, least);
        PlatformServices services = PlatformServices::system();
        services.accelerometer = std::make_shared<FakeAccelerometer>();
        // USB devices on the desk, with serials: the sheet offers them, rules match them.
        auto registry = std::make_shared<FakeDeviceRegistry>();
        registry->attached = {DeskDevices::yubiKey("1-2", "9876543"), DeskDevices::sanDiskUltra()};
        services.deviceRegistry = registry;
        AppViewModel viewModel(services);
        LogStore log(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
        log.clear();

        Walker walker;
        QVERIFY(walker.start());
        QStringList keyboardFaults;
        const auto checkKeyboard = [&] {
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
                    collectKeyboardFaults(quick->contentItem(), keyboardFaults);
            }
        };
        const auto walk = [&] {
            QTest::qWait(300);
            checkKeyboard();
            const bool ended = walker.walk();
            if (!ended)
                qWarning("%s", qPrintable(walker.errors()));
            return ended;
        };

        SettingsWindow settings(&viewModel, &log);
        // Closed as a user closes it, also when a check fails, with whatever is open in it: a
        // picker's open list made Qt 6.4 crash here while the bridge was on.
        const auto closeSettings = qScopeGuard([&] {
            settings.close();
            if (!QTest::qWaitFor([&] { return !settings.isOpen(); }))
                qWarning("the settings window did not close");
            // The window and its engine go before the coordinator they show.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        const auto openTab = [&](int tab) {
            if (!settings.open())
                return false;
            settings.window()->setProperty("selectedTab", tab);
            return QTest::qWaitForWindowExposed(settings.window());
        };
        const std::unique_ptr<Updater> updater = FeedUpdater::create(
            QStringLiteral("https://joltmate.example/feed.json"), Platform::createFeedFetch());
        TrayPanel panel(&viewModel, updater.get());
        StatedPermissions permissions;
        std::unique_ptr<WelcomeWindow> welcome;
        UpdateNoticeWindow notice;

        if (scene.startsWith(QLatin1String("General"))) {
            if (scene.endsWith(QLatin1String("panic"))) {
                settings.setHasTray(false);
                viewModel.setIsPanicActive(true);
            }
            QVERIFY(openTab(0));
            if (scene.endsWith(QLatin1String("slap test")))
                viewModel.setSlapTestMode(true);
            QVERIFY(walk());
            viewModel.setSlapTestMode(false);
            viewModel.setIsPanicActive(false);
        } else if (scene.startsWith(QLatin1String("Triggers"))) {
            DeviceRuleBook &rules = *viewModel.deviceRules();
            if (scene.endsWith(QLatin1String("rules"))) {
                const QVariantList devices = rules.connectedDevices();
                QCOMPARE(devices.size(), 2);
                rules.addLockOnRemoval(devices[0].toMap());
                rules.add(devices[1].toMap(), int(USBEventFilter::connectOnly),
                          int(ActionType::playSound));
            }
            QVERIFY(openTab(1));
            QObject *triggers = page(settings);
            QVERIFY(triggers);
            if (scene.endsWith(QLatin1String("sheet"))) {
                QQuickItem *card = visibleItem(settings.window()->contentItem(),
                                               QStringLiteral("deviceRulesCard"));
                QVERIFY(card);
                QMetaObject::invokeMethod(card, "openAddDevice");
            } else if (scene.endsWith(QLatin1String("alert"))) {
                QMetaObject::invokeMethod(triggers, "actionValidation",
                                          Q_ARG(QVariant, int(ActionType::runShellScript)));
            } else if (scene.endsWith(QLatin1String("open"))) {
                QQuickItem *row =
                    visibleItem(settings.window()->contentItem(), QStringLiteral("slapPicker"));
                QQuickItem *picker = row ? visibleItem(row, QStringLiteral("picker")) : nullptr;
                QVERIFY(picker);
                QMetaObject::invokeMethod(picker->property("popup").value<QObject *>(), "open");
            }
            QVERIFY(walk());
        } else if (scene.startsWith(QLatin1String("Actions"))) {
            if (scene.endsWith(QLatin1String("modes"))) {
                viewModel.setSoundFile(QDir::home().filePath(QStringLiteral("alert.wav")));
                viewModel.setAppleScriptSource(false, QString(), QStringLiteral("1 + 1;"));
            }
            QVERIFY(openTab(2));
            QObject *actions = page(settings);
            QVERIFY(actions);
            if (scene.endsWith(QLatin1String("chooser"))) {
                QVariant found;
                QMetaObject::invokeMethod(actions, "card", Q_RETURN_ARG(QVariant, found),
                                          Q_ARG(QVariant, QStringLiteral("openAppCard")));
                auto *card = found.value<QQuickItem *>();
                QVERIFY(card);
                scrollIntoView(card);
                QMetaObject::invokeMethod(card, "openChooser");
                QVERIFY(walk());
            } else {
                // Cards below the fold are in the tree but not showing, like hidden ones: each
                // screenful is brought into view and walked.
                QQuickItem *scroll = nullptr;
                for (auto *item : actions->findChildren<QQuickItem *>()) {
                    if (item->inherits("QQuickFlickable") && item->isVisible()) {
                        scroll = item;
                        break;
                    }
                }
                QVERIFY(scroll);
                const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
                QVERIFY2(end > 0, "the Actions page no longer scrolls: walk it once");
                for (qreal y = 0;; y = std::min(end, y + scroll->height() * 0.8)) {
                    scroll->setProperty("contentY", y);
                    QVERIFY(walk());
                    if (y >= end)
                        break;
                }
            }
        } else if (scene.startsWith(QLatin1String("Logs"))) {
            if (scene.endsWith(QLatin1String("entries"))) {
                QStringList lines;
                for (int i = 1; i <= 10; ++i)
                    lines << QStringLiteral("line %1: rsync: permission denied").arg(i);
                // Two long outputs: each entry's "Show all" is told apart by its entry.
                log.append(entry(QStringLiteral("Shell Script"), lines.join(u'\n'), true));
                log.append(entry(QStringLiteral("Run Script"), lines.join(u'\n'), false));
                log.append(entry(QStringLiteral("Play Sound"), QStringLiteral("Triggered by Slap"),
                                 false));
            }
            QVERIFY(openTab(3));
            QVERIFY(walk());
        } else if (scene.startsWith(QLatin1String("Tray panel"))) {
            viewModel.setIsPanicActive(scene.endsWith(QLatin1String("panic")));
            panel.open(QRect(1240, 0, 24, 24));
            QVERIFY(QTest::qWaitForWindowExposed(panel.view()));
            QTest::qWait(300);
            // A pop-up window is no child of the application: walked from its focus, as a
            // reader finds it once Tab moves into it.
            checkKeyboard();
            const bool walked =
                walker.walkFocused([&] { QTest::keyClick(panel.view(), Qt::Key_Tab); });
            QVERIFY2(walked, qPrintable(walker.errors()));
            panel.dismiss();
            viewModel.setIsPanicActive(false);
        } else if (scene.startsWith(QLatin1String("Welcome"))) {
            permissions.windowControl = scene.endsWith(QLatin1String("granted"));
            welcome = std::make_unique<WelcomeWindow>(
                &permissions, Platform::createAccessGrant(), nullptr,
                scene.endsWith(QLatin1String("GNOME")) ? std::make_shared<StandInIntegration>()
                                                       : nullptr);
            QVERIFY(welcome->show());
            QVERIFY(QTest::qWaitForWindowExposed(welcome->view()));
            QVERIFY(walk());
            welcome->close();
        } else if (scene == QLatin1String("Update notice")) {
            QVERIFY(notice.show(QStringLiteral("Joltmate 1.2.0 is available"),
                                QStringLiteral("Faster slaps."),
                                QUrl(QStringLiteral("https://joltmate.example/releases/1.2.0"))));
            QVERIFY(QTest::qWaitForWindowExposed(notice.view()));
            QVERIFY(walk());
            notice.close();
        } else {
            QFAIL(qPrintable(QStringLiteral("no scene %1").arg(scene)));
        }

        walker.finish();
        const QString errors = walker.errors();
        qInfo("%s: %d controls checked", qPrintable(scene), walker.checked());
        QVERIFY2(walker.faults().isEmpty(), qPrintable(walker.faults().join(u'\n') + errors));
        keyboardFaults.removeDuplicates();
        QVERIFY2(keyboardFaults.isEmpty(), qPrintable(keyboardFaults.join(u'\n')));
        // A walk that saw this little found no bridge, or not the window, not a clean one.
        QVERIFY2(
            walker.checked() >= least,
            qPrintable(
                QStringLiteral("only %1 controls seen\n%2").arg(walker.checked()).arg(errors)));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
