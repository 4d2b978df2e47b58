#include "Actions/LockScreenAction.h"
#include "Platform/Linux/DBusSessionLock.h"
#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

namespace {

// The desktop's screen saver as the session bus offers it.
class ScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int locks = 0;

public Q_SLOTS:
    void Lock() { ++locks; }
};

} // namespace

class LockScreenActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "a session bus is needed: install dbus-daemon and run under the rig");
    }

    void identity()
    {
        LockScreenAction action(std::make_shared<DBusSessionLock>());
        QCOMPARE(action.id(), QStringLiteral("lockScreen"));
        QCOMPARE(action.name(), QStringLiteral("Lock Screen"));
        QCOMPARE(action.actionType(), ActionType::lockScreen);
    }

    // No logind here (the rig has no system bus), so the screen saver takes the request.
    void fallsBackToTheScreenSaver()
    {
        QDBusConnection service =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "screensaver");
        ScreenSaverService saver;
        QVERIFY(service.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService("org.freedesktop.ScreenSaver"));

        LogCapture log;
        LockScreenAction action(std::make_shared<DBusSessionLock>());
        QVERIFY(QCoro::waitFor(action.execute(TriggerEvent{})).succeeded());
        QTRY_COMPARE(saver.locks, 1);
        QCOMPARE(log.messages("LockScreenAction"), QStringList());

        service.unregisterService("org.freedesktop.ScreenSaver");
        QDBusConnection::disconnectFromBus("screensaver");
    }

    void withoutAnyServiceOneDiagnosticAndNoError()
    {
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            "org.freedesktop.ScreenSaver"));
        LogCapture log;
        LockScreenAction action(std::make_shared<DBusSessionLock>());
        QVERIFY(QCoro::waitFor(action.execute(TriggerEvent{})).succeeded());
        const QStringList messages = log.messages("LockScreenAction");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("LockScreenAction: failed to lock the screen: "
                                        "org.freedesktop.login1: "),
                 qPrintable(messages[0]));
        QVERIFY2(messages[0].contains("org.freedesktop.ScreenSaver: "
                                      "org.freedesktop.DBus.Error.ServiceUnknown"),
                 qPrintable(messages[0]));
    }
};

QTEST_MAIN(LockScreenActionTest)
#include "tst_LockScreenAction.moc"
