#include "Platform/DesktopIntegration.h"
#include "Platform/Linux/Session/SessionInstanceGuard.h"
#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"
#include "Platform/Linux/Windows/Gnome/GnomeShellIntegration.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"
#include "support/GnomeClients.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

bool iconShown()
{
    return GnomeClients::eval("'joltmate-indicator' in Main.panel.statusArea") == "true";
}

// A real click in the Shell: a virtual pointer moved onto the icon once it is laid out,
// then pressed and released, each on its own turn of the Shell's loop. Answers where, as
// the JSON string "x,y".
std::optional<QString> clickIcon()
{
    const QString icon = QStringLiteral("Main.panel.statusArea['joltmate-indicator']");
    for (int i = 0; i < 300; ++i) {
        if (GnomeClients::eval(icon + ".is_mapped() && " + icon +
                               ".get_transformed_size()[0] > 0") == "true")
            break;
        QTest::qWait(10);
    }
    const std::optional<QString> at = GnomeClients::eval(QStringLiteral(R"js((() => {
        const Clutter = imports.gi.Clutter, GLib = imports.gi.GLib;
        const [x, y] = %1.get_transformed_position();
        const [w, h] = %1.get_transformed_size();
        const seat = Clutter.get_default_backend().get_default_seat();
        global.joltmateTestPointer ??= seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        const at = Math.round(x + w / 2), top = Math.round(y + h / 2);
        global.joltmateTestPointer.notify_absolute_motion(GLib.get_monotonic_time(), at, top);
        return `${at},${top}`;
    })())js")
                                                             .arg(icon));
    QTest::qWait(50);
    for (const char *state : {"PRESSED", "RELEASED"}) {
        GnomeClients::eval(QStringLiteral("global.joltmateTestPointer.notify_button("
                                          "imports.gi.GLib.get_monotonic_time(), "
                                          "imports.gi.Clutter.BUTTON_PRIMARY, "
                                          "imports.gi.Clutter.ButtonState.%1)")
                               .arg(QLatin1String(state)));
        QTest::qWait(20);
    }
    return at;
}

QDBusMessage shellExtensions(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell",
                                                       "org.gnome.Shell.Extensions", method);
    call << QString::fromLatin1(GnomeShellExtension::uuid);
    return QDBusConnection::sessionBus().call(call);
}

QString enabledSetting()
{
    QProcess gsettings;
    gsettings.start("gsettings", {"get", "org.gnome.shell", "enabled-extensions"});
    gsettings.waitForFinished();
    return QString::fromUtf8(gsettings.readAllStandardOutput());
}

GnomeShellIntegration integration()
{
    QString error;
    std::shared_ptr<GnomeShellExtension> extension = GnomeShellExtension::connect(&error);
    if (!extension)
        qFatal("GNOME Shell does not answer: %s", qPrintable(error));
    return GnomeShellIntegration(extension,
                                 qEnvironmentVariable("JOLTMATE_DATA_DIR") + "/gnome-shell",
                                 Paths::gnomeShellExtensionsDirectory());
}

} // namespace

class GnomeShellExtensionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formByShellVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("form");
        QTest::newRow("43") << "43.9"
                            << "legacy";
        QTest::newRow("44") << "44.2"
                            << "legacy";
        QTest::newRow("45") << "45.0"
                            << "module";
        QTest::newRow("47 beta") << "47.beta"
                                 << "module";
    }
    void formByShellVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, form);
        QCOMPARE(GnomeShellIntegration::formFor(version), form);
    }

    // While Joltmate runs and nothing hosts StatusNotifier items, the Shell shows its icon;
    // a click asks Joltmate, and only the Shell may ask, for the panel at the pointer.
    void topBarIconStandsInForATray()
    {
        GnomeClients gnome;
        QVERIFY(!iconShown());
        QVERIFY(Platform::desktopShowsTrayIcon());
        SessionInstanceGuard guard(QDir::temp().filePath("instance.lock"));
        QVERIFY(guard.claim().isFirst);
        QTRY_VERIFY(iconShown());

        QSignalSpy asked(&guard, &InstanceGuard::panelRequested);
        const std::optional<QString> at = clickIcon();
        QVERIFY(at);
        QTRY_COMPARE(asked.size(), 1);
        const auto point = asked.first().first().toPoint();
        QCOMPARE(QStringLiteral("\"%1,%2\"").arg(point.x()).arg(point.y()), *at); // JSON

        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other");
        QDBusMessage call =
            QDBusMessage::createMethodCall("com.joltmate.Joltmate", "/com/joltmate/Joltmate",
                                           "com.joltmate.Joltmate", "OpenPanelAt");
        call << 1 << 2;
        // Answered by this very thread: asked without blocking it.
        QDBusPendingCall refused = other.asyncCall(call);
        QTRY_VERIFY(refused.isFinished());
        QCOMPARE(refused.error().name(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QCOMPARE(asked.size(), 1);

        // A StatusNotifier host takes over: Qt's tray icon shows there instead.
        QVERIFY(other.registerService("org.kde.StatusNotifierWatcher"));
        QTRY_VERIFY(!iconShown());
        QVERIFY(other.unregisterService("org.kde.StatusNotifierWatcher"));
        QTRY_VERIFY(iconShown());
        QDBusConnection::disconnectFromBus("other");
    }

    // The package's copy, known to the Shell but turned off: enabled at once.
    void enablesAKnownExtension()
    {
        QVERIFY(shellExtensions("DisableExtension").arguments().value(0).toBool());
        QVERIFY(!Platform::desktopShowsTrayIcon());
        GnomeShellIntegration gnome = integration();
        const DesktopIntegration::Outcome outcome = gnome.enable();
        QVERIFY2(outcome.active, qPrintable(outcome.text));
        QCOMPARE(outcome.text, QStringLiteral("GNOME Integration is on."));
        QVERIFY(Platform::desktopShowsTrayIcon());
        QVERIFY(enabledSetting().contains(GnomeShellExtension::uuid));
    }

    // Unknown to the Shell: the form for its version is copied into the user's folder and
    // turned on in the setting; GNOME on Wayland loads it at the next login. Last: the Shell
    // has no extension of ours afterwards.
    void installsAnUnknownExtension()
    {
        QVERIFY(shellExtensions("UninstallExtension").arguments().value(0).toBool());
        const QString installed =
            Paths::gnomeShellExtensionsDirectory() + "/" + GnomeShellExtension::uuid;
        QTRY_VERIFY(!QFile::exists(installed));
        GnomeShellIntegration gnome = integration();
        const DesktopIntegration::Outcome outcome = gnome.enable();
        QVERIFY(!outcome.active);
        QVERIFY2(outcome.text.contains("log out and back in"), qPrintable(outcome.text));
        for (const char *file : {"extension.js", "metadata.json", "joltmate-symbolic.svg"}) {
            QFile copy(installed + "/" + file);
            QFile packaged(qEnvironmentVariable("JOLTMATE_DATA_DIR") + "/gnome-shell/legacy/" +
                           GnomeShellExtension::uuid + "/" + file);
            QVERIFY2(copy.open(QIODevice::ReadOnly) && packaged.open(QIODevice::ReadOnly), file);
            QCOMPARE(copy.readAll(), packaged.readAll());
        }
        QVERIFY(enabledSetting().contains(GnomeShellExtension::uuid));
        QVERIFY(!Platform::desktopShowsTrayIcon());
    }
};

QTEST_MAIN(GnomeShellExtensionTest)
#include "tst_GnomeShellExtension.moc"
