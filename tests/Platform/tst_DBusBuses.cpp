// Buses that accept a connection and never answer must not stall the main thread.
#include "Actions/LockScreenAction.h"
#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Linux/Desktop/DBusSessionLock.h"
#include "support/LogCapture.h"
#include "support/StuckBus.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Deadline handed to DBusBuses and to probe. The time limits below are set against it: a failure
// that takes under 500 ms cannot have come from this deadline running out.
constexpr auto testTimeout = 1000ms;

// The longest gap between ticks of a 10 ms timer while the task runs.
template <typename Task> qint64 longestStall(Task &&task)
{
    // The timer ticks only while the event loop runs, so a task that blocks the thread shows up as
    // a gap between ticks. The task therefore has to spin the loop itself, as QCoro::waitFor does.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(10);
    task();
    // The time since the last tick counts too. If the task blocked for 1000 ms without once
    // returning to the event loop, no tick would have fired and longest would still be 0, yet the
    // result is 1000.
    return std::max(longest, sinceTick.elapsed());
}

// A server on a unix socket that takes one client through part of the handshake and then
// goes wrong in the way asked.
class BrokenBus {
public:
    // The kinds differ in how far the handshake gets. closesAfterAuth has no branch of its own in
    // the server thread: it reads the AUTH line and falls through to the close without a word.
    // closesAfterBegin goes furthest, accepting AUTH and reading one more line before it closes.
    enum class Kind { rejectsAuth, closesAfterAuth, closesAfterBegin, answersNonsense };

    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as the constructor returns, even if accept has not been reached yet. The unlink clears a
    // socket file left by an earlier row on the same path, which would make bind fail.
    BrokenBus(Kind kind, const QString &path) : m_address("unix:path=" + path)
    {
        const QByteArray encoded = path.toLocal8Bit();
        ::unlink(encoded.constData());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 4) != 0)
            qFatal("cannot listen on %s", encoded.constData());
        // Started last, once m_fd is set, because the thread reads that member through this. It
        // serves a single client and then ends.
        m_server = std::thread([this, kind] {
            // Blocks until a client comes or the destructor shuts the socket down. In the second
            // case accept fails and the thread ends with nothing to close.
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            readLine(client); // the NUL byte and AUTH EXTERNAL
            if (kind == Kind::rejectsAuth)
                write(client, "REJECTED EXTERNAL DBUS_COOKIE_SHA1\r\n");
            else if (kind == Kind::answersNonsense)
                write(client, "DATA\r\n");
            else if (kind == Kind::closesAfterBegin) {
                // The reply that accepts the client, with a made-up server guid. The address this
                // class gives out names no guid, so there is none for it to contradict.
                write(client, "OK 0123456789abcdef0123456789abcdef\r\n");
                readLine(client); // BEGIN; Hello follows and is never answered
            }
            ::close(client);
        });
    }
    // The order matters. The shutdown wakes a thread still waiting in accept, without which join
    // would hang when no client ever came. The descriptor is closed only after the join, so the
    // thread cannot use a number that has already been given to another file.
    ~BrokenBus()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_server.join();
        ::close(m_fd);
    }
    // The server thread holds this, and the object owns a descriptor, so it must stay where it was
    // built. Deleting the copies also keeps the compiler from supplying moves.
    BrokenBus(const BrokenBus &) = delete;
    BrokenBus &operator=(const BrokenBus &) = delete;

    QString address() const { return m_address; }

private:
    // Reads one byte at a time so that nothing after the line end is swallowed. It also stops at
    // end of file or on an error, so a client that hangs up early does not keep the thread here.
    static void readLine(int fd)
    {
        QByteArray line;
        char c;
        while (!line.endsWith("\r\n") && ::read(fd, &c, 1) == 1)
            line += c;
    }
    // A failed write only warns, since it happens on the server thread; the test judges by what
    // the client reports. The call inside needs its :: because this method hides the system's
    // write.
    static void write(int fd, const char *text)
    {
        if (::write(fd, text, std::strlen(text)) < 0)
            qWarning("the broken bus could not write");
    }

    QString m_address;
    int m_fd = -1;
    std::thread m_server;
};

} // namespace

// Lets the enum be a column type in the data tables. The macro specialises a Qt template, so it
// stands at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(BrokenBus::Kind)

class DBusBusesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Kept because the tests overwrite this variable with the addresses of stuck buses and
        // need the working one to go back to.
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
        // Both variables point at the same stuck bus, so the login1 attempt and the ScreenSaver
        // attempt that follows it each run into the deadline.
        qputenv("DBUS_SESSION_BUS_ADDRESS", stuck.address().toLocal8Bit());

        LogCapture log;
        LockScreenAction action(
            std::make_shared<DBusSessionLock>(std::make_shared<DBusBuses>(testTimeout)));
        QElapsedTimer took;
        took.start();
        // A QVERIFY that fails inside the lambda leaves only the lambda. The failure is still
        // recorded, and the checks below run all the same.
        const qint64 stall = longestStall(
            [&] { QVERIFY(!QCoro::waitFor(action.execute(TriggerEvent{})).succeeded()); });
        // Far below the 1000 ms deadline: waiting out even one bus on the main thread would break
        // this limit.
        QVERIFY2(stall < 300, qPrintable(QString::number(stall)));
        // Both buses, one after the other, each within its deadline.
        QVERIFY2(took.elapsed() < 2 * 1000 + 1500, qPrintable(QString::number(took.elapsed())));
        const QStringList messages = log.messages("LockScreenAction");
        // The two failures come as one log message, which must name both services. The "1 s" it is
        // checked for is testTimeout.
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

    // What we reach by hand, rendered kind:name, " | " between alternatives; "sd-bus" for an
    // address left to sd-bus.
    void addressesWeReachByHand_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("sockets");
        QTest::newRow("path with guid") << "unix:path=/run/user/1000/bus,guid=0123abcd"
                                        << "path:/run/user/1000/bus";
        QTest::newRow("abstract") << "unix:abstract=/tmp/dbus-Xy12"
                                  << "abstract:/tmp/dbus-Xy12";
        // Escapes are decoded with either case of hex digit: %2c gives a comma and %3B a
        // semicolon. Once escaped, neither splits the address.
        QTest::newRow("escaped bytes") << "unix:path=/tmp/a%20b%2cc%3Bd"
                                       << "path:/tmp/a b,c;d";
        // The empty alternative between the two semicolons is skipped rather than making the
        // address unreadable.
        QTest::newRow("alternatives in order") << "unix:path=/nowhere;;unix:abstract=x"
                                               << "path:/nowhere | abstract:x";
        QTest::newRow("tcp") << "tcp:host=localhost,port=4000"
                             << "sd-bus";
        // One alternative of another transport is enough to leave the whole address to sd-bus,
        // including the unix path before it.
        QTest::newRow("unix then tcp") << "unix:path=/a;tcp:host=localhost,port=1"
                                       << "sd-bus";
        QTest::newRow("unixexec") << "unixexec:path=/usr/bin/ssh,argv1=host"
                                  << "sd-bus";
        QTest::newRow("systemd") << "systemd:"
                                 << "sd-bus";
        QTest::newRow("autolaunch") << "autolaunch:"
                                    << "sd-bus";
        QTest::newRow("server-only tmpdir") << "unix:tmpdir=/tmp"
                                            << "sd-bus";
        QTest::newRow("unknown key") << "unix:path=/a,mode=1"
                                     << "sd-bus";
        QTest::newRow("path and abstract") << "unix:path=/a,abstract=b"
                                           << "sd-bus";
        // The escape is cut short, with one hex digit where two are needed.
        QTest::newRow("bad escape") << "unix:path=/a%2"
                                    << "sd-bus";
        QTest::newRow("no value") << "unix:path="
                                  << "sd-bus";
        QTest::newRow("empty") << ""
                               << "sd-bus";
    }

    void addressesWeReachByHand()
    {
        QFETCH(QString, address);
        QFETCH(QString, sockets);
        // An empty optional means the address is left to sd-bus. That differs from an empty list,
        // which would render as an empty string and fail the comparison.
        const auto parsed = DBusBuses::unixSockets(address);
        QStringList rendered;
        for (const DBusBuses::UnixSocket &socket :
             parsed.value_or(std::vector<DBusBuses::UnixSocket>{}))
            rendered << QString(socket.abstract ? "abstract:" : "path:") +
                            QString::fromLatin1(socket.name);
        QCOMPARE(parsed ? rendered.join(" | ") : QString("sd-bus"), sockets);
    }

    // The handshake against real buses: the rig's on a path, one in the abstract namespace,
    // and addresses whose first alternative fails or that sd-bus reaches.
    void probeReachesARealBus_data()
    {
        QTest::addColumn<QString>("address");
        const QString rig = QString::fromLocal8Bit(m_rigSessionBus);
        QTest::newRow("path, with the guid") << rig;
        // Cuts at the first comma: "unix:path=/x/bus,guid=ab" becomes "unix:path=/x/bus".
        QTest::newRow("path, no guid") << rig.section(',', 0, 0);
        // Starts the daemon while the table is being built, so it is already up when the row runs.
        QTest::newRow("abstract") << abstractBusAddress();
        QTest::newRow("first alternative missing")
            << "unix:path=" + qEnvironmentVariable("TMPDIR") + "/nobody-here;" + rig;
        // The tcp part is what sends this address through sd-bus. Its port is expected to refuse,
        // which forces the move to the second alternative.
        QTest::newRow("sd-bus: tcp refused, then unix")
            << "tcp:host=127.0.0.1,port=1;" + rig.section(',', 0, 0);
    }

    void probeReachesARealBus()
    {
        QFETCH(QString, address);
        QVERIFY(!address.isEmpty());
        // probe returns nothing on success and the reason on failure, hence the negated check.
        const std::optional<QString> failure = DBusBuses::probe(address, testTimeout);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    }

    void probeFailsClearly_data()
    {
        QTest::addColumn<BrokenBus::Kind>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("rejects AUTH")
            << BrokenBus::Kind::rejectsAuth << "the bus rejected our credentials";
        // The server sends DATA with a line end; the message quotes the line without it.
        QTest::newRow("answers AUTH with nonsense")
            << BrokenBus::Kind::answersNonsense << "the bus answered AUTH with \"DATA\"";
        QTest::newRow("closes after AUTH")
            << BrokenBus::Kind::closesAfterAuth << "the bus closed the connection";
        QTest::newRow("closes after BEGIN")
            << BrokenBus::Kind::closesAfterBegin << "the bus closed the connection";
    }

    void probeFailsClearly()
    {
        QFETCH(BrokenBus::Kind, kind);
        QFETCH(QString, why);
        const BrokenBus broken(kind, qEnvironmentVariable("TMPDIR") + "/broken-bus");
        QElapsedTimer took;
        took.start();
        // A probe that wrongly succeeded would return an empty optional, which equals no string,
        // so this comparison catches that as well.
        QCOMPARE(DBusBuses::probe(broken.address(), testTimeout),
                 "cannot connect to " + broken.address() + ": " + why);
        QVERIFY2(took.elapsed() < 500, qPrintable(QString::number(took.elapsed())));
    }

    void wrongGuidIsNotTheBus()
    {
        // The rig's own guid is cut off first, so the address carries just the wrong one. The
        // socket is real and answers; the mismatch alone must make the probe fail.
        const QString address =
            QString::fromLocal8Bit(m_rigSessionBus).section(',', 0, 0) + ",guid=00000000";
        QCOMPARE(DBusBuses::probe(address, testTimeout),
                 "cannot connect to " + address + ": the bus is not the one the address names");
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
        // Called before the first attempt is awaited, so that one is still pending.
        auto second = buses.connect(DBusBuses::Bus::session);
        QVERIFY(!QCoro::waitFor(std::move(first)).bus);
        QVERIFY(!QCoro::waitFor(std::move(second)).bus);
        // Two attempts in a row would need at least 2000 ms, more than the 1700 allowed here.
        QVERIFY2(took.elapsed() < 1000 + 700, qPrintable(QString::number(took.elapsed())));

        qputenv("DBUS_SESSION_BUS_ADDRESS", m_rigSessionBus);
        QVERIFY(QCoro::waitFor(buses.connect(DBusBuses::Bus::session)).bus);
        qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address().toLocal8Bit());
        // The variable names the silent bus again, so a new attempt would fail. Getting a bus
        // shows that the earlier connection was reused.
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
        // The system's own error text has to reach the caller, not a general remark about a
        // timeout.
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
        // This failed attempt is what lastFailure and keepQtOffUnansweredSessionBus go by; before
        // it, the latter had nothing to report.
        QVERIFY(!QCoro::waitFor(buses.connect(DBusBuses::Bus::session)).bus);
        QVERIFY(buses.lastFailure(DBusBuses::Bus::session));

        QElapsedTimer took;
        took.start();
        const std::optional<QString> reason = buses.keepQtOffUnansweredSessionBus();
        QVERIFY(reason && reason->contains("no answer from " + stopped.address()));
        // Qt makes its shared session connection at the first use and keeps the result for the
        // process, which is why no test may follow that needs it.
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        QVERIFY2(took.elapsed() < 500, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), stopped.address().toLocal8Bit());

        qputenv("DBUS_SESSION_BUS_ADDRESS", m_rigSessionBus);
        const DBusBuses::Connection session =
            QCoro::waitFor(buses.connect(DBusBuses::Bus::session));
        QVERIFY2(session.bus && session.bus->isConnected(), qPrintable(session.error));
        // A later success on the same object clears the failure recorded above.
        QVERIFY(!buses.lastFailure(DBusBuses::Bus::session));
    }

    void cleanupTestCase()
    {
        // The daemon runs only if the row that needs it was built, so there may be nothing to
        // stop.
        if (m_abstractBus.state() != QProcess::NotRunning) {
            m_abstractBus.terminate();
            m_abstractBus.waitForFinished(5000);
        }
    }

private:
    // A session dbus-daemon listening in the abstract namespace, started on first use.
    QString abstractBusAddress()
    {
        if (m_abstractBus.state() == QProcess::NotRunning) {
            // With --nofork the daemon stays our direct child, so terminate reaches it. It prints
            // its address on standard output, where it is read below. The process id in the name
            // keeps test processes running side by side from claiming the same abstract name.
            m_abstractBus.start(
                QStringLiteral("dbus-daemon"),
                {"--session", "--nofork", "--nopidfile", "--print-address=1",
                 "--address=unix:abstract=joltmate-test-" + QString::number(::getpid())});
            if (!m_abstractBus.waitForStarted(5000) || !m_abstractBus.waitForReadyRead(5000))
                qFatal("dbus-daemon did not start: install the Debian package dbus-daemon");
        }
        // The line can be read from the daemon's output only once, so the address is kept for
        // later calls.
        if (m_abstractAddress.isEmpty())
            m_abstractAddress = QString::fromLocal8Bit(m_abstractBus.readLine().trimmed());
        return m_abstractAddress;
    }

    QByteArray m_rigSessionBus;
    QProcess m_abstractBus;
    QString m_abstractAddress;
};

// Provides a QCoreApplication without a GUI, which the timers and the event loops in these tests
// need.
QTEST_GUILESS_MAIN(DBusBusesTest)
#include "tst_DBusBuses.moc"
