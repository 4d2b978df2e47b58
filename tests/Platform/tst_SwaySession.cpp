#include "Platform/Linux/Windows/Sway/SwayDesktop.h"
#include "Platform/Linux/Windows/Sway/SwayIpc.h"
#include "Platform/Linux/Windows/Sway/SwayTree.h"
#include "Platform/Linux/Windows/Sway/SwayWorkspace.h"
#include "Platform/Linux/Windows/Wayland/WaylandDesktop.h"
#include "Platform/Linux/Windows/Wayland/WaylandWorkspace.h"
#include "Platform/Platform.h"
#include "support/LogCapture.h"
#include "support/SwayClients.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Paints its whole area because a Wayland surface is mapped only once it has content, and the
// snapshot test waits for this window to be exposed.
class OwnWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::gray);
    }
};

// Returns a stream socket that is bound but not listening, so connecting to it is refused until
// the caller runs listen(). The caller owns the descriptor. The path has to be shorter than
// sun_path, whose zeroed bytes end the string.
int boundSocket(const QString &path)
{
    // bind() fails if the file exists, even when the socket behind it is closed, and close()
    // leaves the file behind. Removing it lets one path be served several times.
    QFile::remove(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    std::memcpy(address.sun_path, p.constData(), size_t(p.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        qFatal("cannot bind %s", p.constData());
    return fd;
}

// A socket that answers one request with `answer` and then closes, listener and all.
class OneShotServer {
public:
    // listen() runs before the thread starts, so a client may connect as soon as the constructor
    // returns: the connection waits in the backlog until accept() takes it.
    OneShotServer(const QString &path, QByteArray answer) : m_fd(boundSocket(path))
    {
        ::listen(m_fd, 1);
        m_thread = std::thread([this, answer = std::move(answer)] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            char request[64];
            // The request is taken off the socket before closing, because on Linux a Unix socket
            // closed with unread data can give its peer a connection reset instead of a plain end
            // of stream.
            [[maybe_unused]] const auto n = ::recv(client, request, sizeof request, 0);
            // MSG_NOSIGNAL turns a client that has already hung up into an error return; without
            // it SIGPIPE would end the whole test process.
            [[maybe_unused]] const auto w =
                ::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(client);
            ::close(m_fd);
        });
    }
    // Blocks until a client has connected and been served, so a server that nobody contacts hangs
    // the test here. Once it returns, the listener is closed and later connects to the path are
    // refused.
    ~OneShotServer() { m_thread.join(); }

private:
    int m_fd;
    std::thread m_thread;
};

// Frames a payload as i3-ipc does: the six magic bytes, then length and type as 32-bit integers in
// host byte order, then the JSON. A payload of 7 bytes gives 6 + 4 + 4 + 7 = 21 bytes.
QByteArray ipcMessage(uint32_t type, const QByteArray &json)
{
    QByteArray m("i3-ipc");
    const auto length = uint32_t(json.size());
    m.append(reinterpret_cast<const char *>(&length), 4);
    m.append(reinterpret_cast<const char *>(&type), 4);
    return m + json;
}

// Changes one environment variable for as long as the object lives; a null value removes it. m_was
// records whether the variable existed, so the destructor removes it again instead of leaving it
// set but empty. Only the pointer to the name is kept, so the name must outlive the object, as a
// literal does.
class Environment {
public:
    Environment(const char *name, const QByteArray &value)
        : m_name(name), m_saved(qgetenv(name)), m_was(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Environment()
    {
        if (m_was)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_saved;
    bool m_was;
};

} // namespace

class SwaySessionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // Qt gives this name to its Wayland windows as their app_id, so it has to be set before
        // the first window is created. The snapshot test expects to find it in sway's tree.
        QGuiApplication::setDesktopFileName(QStringLiteral("com.joltmate.Joltmate"));
    }

    void factoryPicksSwayWhenItAnswers()
    {
        QVERIFY(std::dynamic_pointer_cast<SwayWorkspace>(Platform::createWorkspace()));
        QVERIFY(std::dynamic_pointer_cast<SwayDesktop>(Platform::createDesktop()));
        QVERIFY2(Platform::windowControlDescription().startsWith("windows through sway 1."),
                 qPrintable(Platform::windowControlDescription()));
    }

    // A SWAYSOCK that is unset, stale or not sway's: the plain Wayland facilities, which
    // say they cannot, and the start line says why.
    void factoryFallsBackWhenSwayDoesNotAnswer_data()
    {
        QTest::addColumn<QString>("socket");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unset") << QString() << QByteArray() << QString();
        QTest::newRow("stale path") << "gone.sock" << QByteArray() << "No such file";
        QTest::newRow("nobody listens") << "bound.sock" << QByteArray() << "Connection refused";
        QTest::newRow("not sway") << "http.sock" << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n")
                                  << "not an i3-ipc message";
        QTest::newRow("closes at once") << "quiet.sock" << QByteArray("") << "closed the IPC";
    }
    void factoryFallsBackWhenSwayDoesNotAnswer()
    {
        QFETCH(QString, socket);
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        const QString path = socket.isEmpty() ? QString() : m_dir.filePath(socket);
        int bound = -1;
        std::unique_ptr<OneShotServer> server;
        // A null answer means no server: the unset and stale rows leave nothing to connect to, and
        // "nobody listens" has a bound socket without listen().
        if (socket == "bound.sock")
            bound = boundSocket(path);
        else if (!answer.isNull())
            // One per factory call below.
            server = std::make_unique<OneShotServer>(path, answer);
        Environment sock("SWAYSOCK", path.isEmpty() ? QByteArray() : path.toLocal8Bit());
        QVERIFY(std::dynamic_pointer_cast<WaylandWorkspace>(Platform::createWorkspace()));
        // reset() joins the thread and so waits until the old listener is closed; only then is the
        // path bound again for the next factory call.
        server.reset();
        if (!answer.isNull())
            server = std::make_unique<OneShotServer>(path, answer);
        const QString line = Platform::windowControlDescription();
        server.reset();
        QVERIFY2(line.startsWith("window control unavailable in this Wayland session"),
                 qPrintable(line));
        // The unset row has no socket error to report, so only the start of its line is checked.
        if (!reason.isEmpty())
            QVERIFY2(line.contains("SWAYSOCK: ") && line.contains(reason), qPrintable(line));
        if (bound >= 0)
            ::close(bound);
        if (!path.isEmpty())
            QFile::remove(path);
    }

    // Six windows from five processes, this one included, must come out as four applications. The
    // expected order is the one in which each application first got a window, which is why the own
    // window is exposed before any client starts.
    void snapshotGroupsViewsByAppId()
    {
        SwayClients sway;
        OwnWindow own;
        own.resize(100, 100);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own, 20000));
        sway.start("jm.alpha", 2); // one process, two windows
        sway.start("jm.beta");
        sway.start("jm.alpha"); // a second process of the same application
        sway.start("jm.kept");
        QVERIFY(SwayClients::run("[app_id=jm.kept] move scratchpad"));

        QString error;
        SwayWorkspace ws(SwayIpc::connect(&error));
        QStringList order;
        for (const auto &app : ws.runningApplications()) {
            order << app->bundleIdentifier().value_or("?");
            QCOMPARE(app->activationPolicy(), ActivationPolicy::regular);
        }
        QCOMPARE(order, (QStringList{"com.joltmate.Joltmate", "jm.alpha", "jm.beta", "jm.kept"}));
        QCOMPARE(ws.runningApplications("jm.alpha").size(), 1);
        QVERIFY(!ws.runningApplications("jm.alpha").first()->isHidden());
        QVERIFY(ws.runningApplications("jm.kept").first()->isHidden());
        QCOMPARE(ws.runningApplications(*ws.ownBundleIdentifier()).size(), 1);
        // All lookups from one read of the tree.
        const int before = ws.roundTrips();
        // One identifier is asked for twice and one is unknown: each place still gets its own
        // list, of sizes 1, 0 and 1, and the counter rises by one rather than three.
        const auto answers = ws.lookUpRunningApplications({"jm.beta", "jm.gone", "jm.beta"});
        QCOMPARE(ws.roundTrips() - before, 1);
        QCOMPARE(answers.size(), 3);
        QCOMPARE(answers[0].size(), 1);
        QCOMPARE(answers[1].size(), 0);
        QCOMPARE(answers[2].size(), 1);
    }

    // A compositor that goes away: empty lists, one message, no crash; show desktop fails
    // with the reason.
    void compositorGoneIsToldOnce()
    {
        const QString path = m_dir.filePath("dying.sock");
        std::shared_ptr<SwayIpc> ipc;
        {
            // connectTo() uses up the server's only answer, the version reply. Leaving the block
            // joins the thread, so from then on ipc is an object whose compositor no longer
            // listens.
            OneShotServer server(
                path, ipcMessage(7, "{\"human_readable\":\"1.7\",\"major\":1,\"minor\":7}"));
            QString error;
            ipc = SwayIpc::connectTo(path, &error);
            QVERIFY2(ipc, qPrintable(error));
        }
        QCOMPARE(ipc->compositorName(), QStringLiteral("sway 1.7"));
        LogCapture log;
        SwayWorkspace ws(ipc);
        QVERIFY(ws.runningApplications().isEmpty());
        QVERIFY(ws.runningApplications("jm.alpha").isEmpty());
        const QStringList lines = log.messages("Workspace");
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("Workspace: cannot read sway's tree: "), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("cannot connect to the sway socket"), qPrintable(lines[1]));
        SwayDesktop desktop(ipc);
        const std::optional<QString> failure = desktop.toggleShowingDesktop();
        QVERIFY(failure && failure->contains("cannot connect to the sway socket"));
        QFile::remove(path);
    }

    // A tree as sway 1.7 gives it, with Xwayland views (no app_id: the X11 class stands in;
    // a dialog is no ordinary window), a split container (no client, no view) and a view
    // in the scratchpad.
    void treeViewsFromSwaysOwnTree()
    {
        // The recorded tree is found through JOLTMATE_SOURCE_DIR. If that is unset, the path
        // begins at /tests and the open() check below fails.
        QFile file(qEnvironmentVariable("JOLTMATE_SOURCE_DIR") +
                   QStringLiteral("/tests/Platform/support/sway-tree.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<SwayTree::View> views =
            SwayTree::views(QJsonDocument::fromJson(file.readAll()).object());
        QStringList seen;
        // Packs each view into one line so that a mismatch shows the whole list. View 11 is built
        // from "11", "XTerm", "/xterm", " (dialog)", "1" and " floating". The strings go in
        // through one arg() call, so a percent sign in a name cannot be taken for a later place
        // marker.
        for (const SwayTree::View &v : views)
            seen << QStringLiteral("%1 %2%3%4 %5%6%7")
                        .arg(v.id)
                        .arg(v.appId, v.xwayland ? "/" + v.instance : QString(),
                             v.normal ? QString() : QStringLiteral(" (dialog)"), v.workspace,
                             v.floating ? QStringLiteral(" floating") : QString(),
                             v.inScratchpad ? QStringLiteral(" hidden") : QString());
        QCOMPARE(seen, (QStringList{"5 alpha 1", "6 alpha 1", "7 beta 1",
                                    "8 jm.kept __i3_scratch floating hidden", "9 XTerm/xterm 1",
                                    "10 XTerm/xterm 1", "11 XTerm/xterm (dialog) 1 floating"}));
        QCOMPARE(views[0].pid, 21313u);
        QCOMPARE(views[0].output, QStringLiteral("HEADLESS-1"));
    }

    // sway keeps backslashes as they are and strips one pair of quotes.
    void quotedKeepsEveryNameOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "1"
                               << "\"1\"";
        QTest::newRow("space and separators") << "web; mail, chat"
                                              << "\"web; mail, chat\"";
        // A name holding a double quote is wrapped in single quotes, so the semicolon stays part
        // of the name and does not start a second command.
        QTest::newRow("double quote") << "a\"; kill"
                                      << "'a\"; kill'";
        QTest::newRow("single quote") << "it's"
                                      << "\"it's\"";
        QTest::newRow("backslash inside") << "c\\d"
                                          << "\"c\\d\"";
        QTest::newRow("both quotes") << "\"it's\"" << QString();
        QTest::newRow("backslash at the end") << "x\\" << QString();
    }
    void quotedKeepsEveryNameOneArgument()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        // value_or() turns a refusal into a null string, which is what the last two rows expect: a
        // name with both kinds of quotes, or with a backslash at its end, has no quoted form.
        QCOMPARE(SwayIpc::quoted(name).value_or(QString()), quoted);
    }
};

QTEST_MAIN(SwaySessionTest)
#include "tst_SwaySession.moc"
