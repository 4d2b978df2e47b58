// Buses that accept a connection and never answer must not stall the main thread.
#include "Actions/LockScreenAction.h"
#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Linux/Desktop/DBusSessionLock.h"
#include "support/LogCapture.h"
#include "support/StuckBus.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

constexpr auto testTimeout = 1000ms;

// The longest gap between ticks of a 10 ms timer while the task runs.
template <typename Task> qint64 longestStall(Task &&task)
{
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(10);
    task();
    return std::max(longest, sinceTick.elapsed());
}

} // namespace

class DBusBusesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_rigSessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY2(!m_rigSessionBus.isEmpty() && m_rigSessionBus.contains("/bus"),
                 "a session bus is needed: install dbus-daemon and run under the rig");
    }

    void unresponsiveBusGivesAClearErrorInTime_data()
    {
        QTest::addColumn<StuckBus::Kind>("kind");
        QTest::newRow("socket that never answers") << StuckBus::Kind::silentSocket;
        QTest::newRow("stopped dbus-daemon") << StuckBus::Kind::stoppedDaemon;
    }

    void unresponsiveBusGivesAClearErrorInTime()
    {
        QFETCH(StuckBus::Kind, kind);
        const QString path = qEnvironmentVariable("TMPDIR") + "/stuck-bus";
        StuckBus stuck(kind, path);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", stuck.address().toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", stuck.address().toLocal8Bit());

        LogCapture log;
        LockScreenAction action(
            std::make_shared<DBusSessionLock>(std::make_shared<DBusBuses>(testTimeout)));
        QElapsedTimer took;
        took.start();
        const qint64 stall = longestStall(
            [&] { QVERIFY(!QCoro::waitFor(action.execute(TriggerEvent{})).succeeded()); });
        QVERIFY2(stall < 300, qPrintable(QString::number(stall)));
        // Both buses, one after the other, each within its deadline.
        QVERIFY2(took.elapsed() < 2 * 1000 + 1500, qPrintable(QString::number(took.elapsed())));
        const QStringList messages = log.messages("LockScreenAction");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("org.freedesktop.login1: no answer from unix:path=" + path +
                                      " within 1 s") &&
                     messages[0].contains("org.freedesktop.ScreenSaver: no answer"),
                 qPrintable(messages[0]));

        // Qt's own connection was never asked for the stuck bus, so the working one still
        // comes up at once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_rigSessionBus);
        DBusBuses buses(testTimeout);
        const DBusBuses::Connection session =
            QCoro::waitFor(buses.connect(DBusBuses::Bus::session));
        QVERIFY2(session.bus && session.bus->isConnected(), qPrintable(session.error));
    }

    // Callers that come during a pending attempt wait for it instead of starting another;
    // a failure is tried again at the next call, a success is kept.
    void callersShareOneAttempt()
    {
        const QString path = qEnvironmentVariable("TMPDIR") + "/silent-bus";
        StuckBus silent(StuckBus::Kind::silentSocket, path);
        qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address().toLocal8Bit());
        DBusBuses buses(testTimeout);
        QElapsedTimer took;
        took.start();
        auto first = buses.connect(DBusBuses::Bus::session);
        auto second = buses.connect(DBusBuses::Bus::session);
        QVERIFY(!QCoro::waitFor(std::move(first)).bus);
        QVERIFY(!QCoro::waitFor(std::move(second)).bus);
        QVERIFY2(took.elapsed() < 1000 + 700, qPrintable(QString::number(took.elapsed())));

        qputenv("DBUS_SESSION_BUS_ADDRESS", m_rigSessionBus);
        QVERIFY(QCoro::waitFor(buses.connect(DBusBuses::Bus::session)).bus);
        qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address().toLocal8Bit());
        QVERIFY(QCoro::waitFor(buses.connect(DBusBuses::Bus::session)).bus);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_rigSessionBus);
    }

    void missingBusFailsAtOnce()
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                "unix:path=" + qgetenv("TMPDIR") + "/nobody-listens-here");
        DBusBuses buses;
        QElapsedTimer took;
        took.start();
        const DBusBuses::Connection system = QCoro::waitFor(buses.connect(DBusBuses::Bus::system));
        QVERIFY(!system.bus);
        QVERIFY2(system.error.contains("No such file or directory"), qPrintable(system.error));
        QVERIFY(took.elapsed() < 1000);
    }

    // Last: it leaves Qt's default session connection failed for the rest of this process,
    // as the program does after an unanswered claim. Qt's connect then fails at once, the
    // environment keeps the address for child processes, and our own connection still
    // reaches a bus that answers.
    void qtIsKeptOffAnUnansweredSessionBus()
    {
        const QString path = qEnvironmentVariable("TMPDIR") + "/stopped-bus";
        StuckBus stopped(StuckBus::Kind::stoppedDaemon, path);
        qputenv("DBUS_SESSION_BUS_ADDRESS", stopped.address().toLocal8Bit());
        DBusBuses buses(testTimeout);
        QVERIFY(!buses.keepQtOffUnansweredSessionBus()); // nothing tried yet
        QVERIFY(!QCoro::waitFor(buses.connect(DBusBuses::Bus::session)).bus);
        QVERIFY(buses.lastFailure(DBusBuses::Bus::session));

        QElapsedTimer took;
        took.start();
        const std::optional<QString> reason = buses.keepQtOffUnansweredSessionBus();
        QVERIFY(reason && reason->contains("no answer from " + stopped.address()));
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        QVERIFY2(took.elapsed() < 500, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), stopped.address().toLocal8Bit());

        qputenv("DBUS_SESSION_BUS_ADDRESS", m_rigSessionBus);
        const DBusBuses::Connection session =
            QCoro::waitFor(buses.connect(DBusBuses::Bus::session));
        QVERIFY2(session.bus && session.bus->isConnected(), qPrintable(session.error));
        QVERIFY(!buses.lastFailure(DBusBuses::Bus::session));
    }

private:
    QByteArray m_rigSessionBus;
};

QTEST_GUILESS_MAIN(DBusBusesTest)
#include "tst_DBusBuses.moc"
