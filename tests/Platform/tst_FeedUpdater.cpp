// The updater against real HTTP servers on 127.0.0.1: Python's http.server serving feed
// files, and a server that takes the connection and never answers.
#include "Platform/FeedFetch.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"
#include "Updates/FeedUpdater.h"
#include "Updates/UpdateFeed.h"
#include "support/Files.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Kind = UpdateCheckResult::Kind;

// QSignalSpy keeps signal arguments as QVariant, and runCheck takes the result out again with
// value(), which needs the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(UpdateCheckResult)

namespace {

// Python with its standard library; http.server is part of it.
const QString python = QStringLiteral("/usr/bin/python3");

// Starts python3 with the script and reads the port it prints first.
std::unique_ptr<QProcess> startServer(const QStringList &arguments, int *port)
{
    // The caller owns the running server. On the failure paths the unique_ptr destroys the
    // QProcess, which also kills a Python that started but never printed a port.
    auto process = std::make_unique<QProcess>();
    // Python's errors stay apart from the text searched for the port and are still there for the
    // warning below.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(python, arguments);
    if (!process->waitForStarted(5000))
        return nullptr;
    static const QRegularExpression portPattern(QStringLiteral("port (\\d+)"));
    QByteArray seen;
    // The five seconds count for each wait, not for the whole start: every new piece of output
    // begins them again.
    while (process->waitForReadyRead(5000)) {
        // Output may come in pieces, so the pattern is tried on all of it so far.
        seen += process->readAllStandardOutput();
        if (const auto match = portPattern.match(QString::fromUtf8(seen)); match.hasMatch()) {
            *port = match.captured(1).toInt();
            return process;
        }
    }
    qWarning() << "server did not start:" << seen << process->readAllStandardError();
    return nullptr;
}

} // namespace

// Runs FeedUpdater with the platform's real fetcher. One http.server lives for the whole run and
// serves the feed files that initTestCase writes; tests that need a misbehaving server start their
// own. Most tests build an updater on one address, run a single check through runCheck and compare
// the result. The settings file is the state that passes between updaters, so init removes it
// before each test.
class FeedUpdaterTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_feeds;
    // Declared after m_feeds, so it is destroyed first and the server is gone before the folder it
    // serves.
    std::unique_ptr<QProcess> m_server;
    int m_port = 0;

    QString feedUrl(const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name);
    }

    static UpdateCheckResult runCheck(FeedUpdater &updater)
    {
        // The spy must exist before the check starts. A result may be signalled before
        // checkForUpdates returns, and wait() only sees signals that come later, so without the
        // isEmpty() test such a result would cost the full 15 seconds and be reported as missing.
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        if (finished.isEmpty() && !finished.wait(15000))
            return {Kind::failed, false, QStringLiteral("no result"), {}, {}, {}};
        return finished.first().first().value<UpdateCheckResult>();
    }

private Q_SLOTS:
    // Each feed is named for how it relates to version 0.1.0, the current version in most rows, or
    // for what is wrong with it.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(python), "python3 is missing: install the Debian package python3");
        const auto feed = [this](const char *name, const QByteArray &json) {
            writeFile(m_feeds.filePath(QString::fromLatin1(name)), json);
        };
        feed("newer.json", "{\"version\": \"0.2.0\", \"url\": "
                           "\"https://joltmate.example/r/0.2.0\", \"notes\": \"Faster slaps\"}");
        feed("equal.json", "{\"version\": \"0.1.0\", \"url\": \"https://joltmate.example/r\"}");
        feed("older.json", "{\"version\": \"0.0.9\", \"url\": \"https://joltmate.example/r\"}");
        feed("1.10.json", "{\"version\": \"1.10\", \"url\": \"https://joltmate.example/r/1.10\"}");
        // Cut off after the url key, so the version is readable by eye but the text is not JSON.
        feed("malformed.json", "{\"version\": \"0.2.0\", \"url\": ");
        feed("noversion.json", "{\"url\": \"https://joltmate.example/r\"}");
        // The JSON and the version are fine; only the page's file: scheme makes this feed invalid.
        feed("badpage.json", "{\"version\": \"9\", \"url\": \"file:///bin/sh\"}");
        // Port 0 lets the system choose a free port, so parallel runs do not collide. Without -u
        // Python would hold its output back in a buffer, as it writes to a pipe, and startServer
        // would give up before seeing the port.
        m_server =
            startServer({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                         QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("--directory"), m_feeds.path()},
                        &m_port);
        QVERIFY(m_server);
    }

    void cleanupTestCase()
    {
        // Null when initTestCase failed before or while starting the server; cleanupTestCase runs
        // even then.
        if (m_server) {
            m_server->kill();
            m_server->waitForFinished();
        }
    }

    // Qt Test calls this before each test function and each data row. The time of the last check
    // is kept in this file, so a leftover one would decide whether the next test's check is due.
    void init() { QFile::remove(Paths::settingsFile()); }

    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // Parts compare as numbers: 10 is more than 9, although as text "1.10" sorts before "1.9".
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << 1;
        QTest::newRow("1.9 < 1.10") << "1.9"
                                    << "1.10" << -1;
        // A missing part counts as zero, so 1 equals 1.0.
        QTest::newRow("1.0 == 1") << "1.0"
                                  << "1" << 0;
        QTest::newRow("0.1.1 > 0.1.0") << "0.1.1"
                                       << "0.1.0" << 1;
        QTest::newRow("2 > 1.99.99") << "2"
                                     << "1.99.99" << 1;
        QTest::newRow("leading zeros") << "1.02"
                                       << "1.2" << 0;
    }

    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // Both parse results are dereferenced unchecked, so each row must hold two valid versions;
        // texts that do not parse belong in versionsThatAreNot. The sign is compared exactly as
        // -1, 0 or 1.
        QCOMPARE(Version::compare(*Version::parse(a), *Version::parse(b)), expected);
    }

    // A version is digits separated by single dots: an empty part, a prefix, a suffix or a sign
    // makes parse return nothing.
    void versionsThatAreNot_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"", "1.", ".1", "1..2", "v1.2", "1.2-beta", "+1", "1.a"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void versionsThatAreNot()
    {
        QFETCH(QString, text);
        QVERIFY(!Version::parse(text));
    }

    void check_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("kind");
        // Holds only the start of the message, as check() uses startsWith. The malformed row can
        // thus stop before the JSON parser's own words.
        QTest::addColumn<QString>("message");
        QTest::newRow("newer") << "newer.json"
                               << "0.1.0" << int(Kind::newerVersion)
                               << "Joltmate 0.2.0 is available";
        QTest::newRow("equal") << "equal.json"
                               << "0.1.0" << int(Kind::upToDate) << "Joltmate is up to date";
        QTest::newRow("older") << "older.json"
                               << "0.1.0" << int(Kind::upToDate) << "Joltmate is up to date";
        QTest::newRow("1.10 over 1.9")
            << "1.10.json"
            << "1.9" << int(Kind::newerVersion) << "Joltmate 1.10 is available";
        // The feed's 1.10 is filled up to 1.10.0, so it is the same version and no update is
        // offered.
        QTest::newRow("1.10 against 1.10.0")
            << "1.10.json"
            << "1.10.0" << int(Kind::upToDate) << "Joltmate is up to date";
        QTest::newRow("malformed JSON")
            << "malformed.json"
            << "0.1.0" << int(Kind::failed)
            << "Could not check for updates: the update feed is not valid (not JSON: ";
        QTest::newRow("no version")
            << "noversion.json"
            << "0.1.0" << int(Kind::failed)
            << "Could not check for updates: the update feed is not valid (no version number)";
        QTest::newRow("release page not on the web")
            << "badpage.json"
            << "0.1.0" << int(Kind::failed)
            << "Could not check for updates: the update feed is not valid (no release page";
        // No feed of this name is written, so the server has nothing to send.
        QTest::newRow("404") << "missing.json"
                             << "0.1.0" << int(Kind::failed)
                             << "Could not check for updates: the update server answered 404";
    }

    void check()
    {
        QFETCH(QString, feed);
        QFETCH(QString, current);
        QFETCH(int, kind);
        QFETCH(QString, message);
        FeedUpdater updater(feedUrl(feed), current, Paths::settingsFile(),
                            Platform::createFeedFetch());
        const UpdateCheckResult result = runCheck(updater);
        // The message is checked before the kind, so a failing row prints what the updater said
        // and not just two numbers.
        QVERIFY2(result.message.startsWith(message), qPrintable(result.message));
        QCOMPARE(int(result.kind), kind);
        QVERIFY(result.requestedByUser);
        if (result.kind == Kind::newerVersion) {
            // The feeds that count as newer must therefore have a page address ending in their
            // version, as 0.2.0 and 1.10 do.
            QCOMPARE(result.releasePage.toString(), "https://joltmate.example/r/" + result.version);
            // Notes are optional: 1.10.json has none and is still offered.
            QCOMPARE(result.notes, feed == "newer.json" ? "Faster slaps" : "");
        }
        // An answer of the server, also a bad one, is the day's check.
        QVERIFY(updater.lastCheck().isValid());
    }

    // Hostile answers say what happened, not Qt's bare texts.
    void hostileAnswersSayWhatHappened_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("redirect loop")
            << "/loop"
            << "Could not check for updates: the update feed redirects in a loop or to no feed "
               "(after ";
        QTest::newRow("redirects between two addresses")
            << "/a"
            << "Could not check for updates: the update feed redirects in a loop or to no feed "
               "(after ";
        // 256 MiB of zeros, gzip-compressed to about 250 KB.
        QTest::newRow("gzip bomb") << "/bomb"
                                   << "Could not check for updates: the update feed could not be "
                                      "unpacked: its compressed data is damaged or unpacks to far "
                                      "more than a feed holds";
    }

    void hostileAnswersSayWhatHappened()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        int port = 0;
        // Each row gets a server of its own. /loop redirects to itself, /a and /b to each other,
        // and any other path gets the compressed answer.
        const auto hostile = startServer(
            {QStringLiteral("-u"), QStringLiteral("-c"),
             QStringLiteral(
                 "import gzip, http.server\n"
                 "class H(http.server.BaseHTTPRequestHandler):\n"
                 "    def do_GET(self):\n"
                 "        if self.path in ('/loop', '/a', '/b'):\n"
                 "            to = {'/loop': '/loop', '/a': '/b', '/b': '/a'}[self.path]\n"
                 "            self.send_response(302); self.send_header('Location', to)\n"
                 "            self.send_header('Content-Length', '0'); self.end_headers()\n"
                 "        else:\n"
                 "            self.send_response(200)\n"
                 "            self.send_header('Content-Type', 'application/json')\n"
                 "            self.send_header('Content-Encoding', 'gzip')\n"
                 "            self.send_header('Content-Length', str(len(bomb)))\n"
                 "            self.end_headers(); self.wfile.write(bomb)\n"
                 "    def log_message(self, *args): pass\n"
                 "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)\n"
                 // The port first: compressing takes seconds on a loaded machine, and a
                 // request waits in the listen queue meanwhile.
                 "print('port', s.server_address[1], flush=True)\n"
                 "bomb = gzip.compress(bytes(256 << 20), 9)\n"
                 "s.serve_forever()\n")},
            &port);
        QVERIFY(hostile);
        FeedUpdater updater(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path),
                            QStringLiteral("0.1.0"), Paths::settingsFile(),
                            Platform::createFeedFetch());
        const UpdateCheckResult result = runCheck(updater);
        QCOMPARE(int(result.kind), int(Kind::failed));
        QVERIFY2(result.message.startsWith(message), qPrintable(result.message));
        // A failed check above returns before this line; the unique_ptr then ends the server.
        hostile->kill();
        hostile->waitForFinished();
    }

    void serverThatNeverAnswers()
    {
        int port = 0;
        // The connection succeeds and then stays silent, so the time limit for an answer is tested
        // and not a refused connection. The script keeps the accepted socket in c because Python
        // would close a dropped one, which would end the check early.
        const auto silent = startServer(
            {QStringLiteral("-u"), QStringLiteral("-c"),
             QStringLiteral("import socket, time\n"
                            "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen()\n"
                            "print('port', s.getsockname()[1], flush=True)\n"
                            "c = s.accept(); time.sleep(120)\n")},
            &port);
        QVERIFY(silent);
        // The last argument shortens the time limit to 500 ms, which the message below gives as
        // 0.5 s.
        FeedUpdater updater(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(port),
                            QStringLiteral("0.1.0"), Paths::settingsFile(),
                            Platform::createFeedFetch(), 500ms);
        QElapsedTimer clock;
        clock.start();
        const UpdateCheckResult result = runCheck(updater);
        QCOMPARE(int(result.kind), int(Kind::failed));
        QCOMPARE(result.message, "Could not check for updates: the update server did not answer "
                                 "within 0.5 s");
        // Ten times the limit leaves room for a slow machine and is still far below the 15 seconds
        // runCheck would wait.
        QVERIFY2(clock.elapsed() < 5000, "the timeout did not end the check");
        // Not reached: the next hourly look tries again.
        QVERIFY(!updater.lastCheck().isValid());
        silent->kill();
        silent->waitForFinished();
    }

    void addressesThatAreRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain HTTP off this machine") << "http://192.0.2.1/feed.json";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("not an address") << "feed.json";
    }

    void addressesThatAreRefused()
    {
        QFETCH(QString, url);
        FeedUpdater updater(url, QStringLiteral("0.1.0"), Paths::settingsFile(),
                            Platform::createFeedFetch());
        // A refused address is reported through the same signal as a failed download, so callers
        // need no second path.
        const UpdateCheckResult result = runCheck(updater);
        QCOMPARE(int(result.kind), int(Kind::failed));
        QCOMPARE(result.message,
                 "Could not check for updates: the update feed address must be an https:// "
                 "address");
    }

    void closedPortSaysWhy()
    {
        // Port 1 on loopback: nothing listens there.
        FeedUpdater updater(QStringLiteral("http://127.0.0.1:1/feed.json"), QStringLiteral("0.1.0"),
                            Paths::settingsFile(), Platform::createFeedFetch());
        const UpdateCheckResult result = runCheck(updater);
        QCOMPARE(int(result.kind), int(Kind::failed));
        // Only one word is compared, as the rest of the text is not fixed by this test.
        QVERIFY2(result.message.contains("refused"), qPrintable(result.message));
        // Unlike a 404, a server that was not reached leaves no time behind, so the check stays
        // due.
        QVERIFY(!updater.lastCheck().isValid());
    }

    void noAddressConfigured()
    {
        FeedUpdater updater(QString(), QStringLiteral("0.1.0"), Paths::settingsFile(),
                            Platform::createFeedFetch());
        QVERIFY(!updater.isConfigured());
        QSignalSpy finished(&updater, &Updater::checkFinished);
        // Without an address the automatic start stays quiet, while a check the user asks for gets
        // an answer, with a kind of its own instead of failed.
        updater.start();
        QCOMPARE(finished.size(), 0);
        const UpdateCheckResult result = runCheck(updater);
        QCOMPARE(int(result.kind), int(Kind::notConfigured));
        QCOMPARE(result.message, "Joltmate cannot check for updates: no update feed address is "
                                 "configured.");
    }

    // At start when due, then at most once a day; a check asked for always runs.
    void automaticChecksAtMostDaily()
    {
        {
            // The inner block destroys this updater before the second is made, as if the program
            // had been closed.
            FeedUpdater first(feedUrl("newer.json"), QStringLiteral("0.1.0"), Paths::settingsFile(),
                              Platform::createFeedFetch());
            // Due because init removed the settings file, so no earlier check is known.
            QVERIFY(first.isCheckDue());
            QSignalSpy finished(&first, &Updater::checkFinished);
            first.start();
            // Waits without looking at the spy first, so it relies on start() returning before the
            // result is signalled.
            QVERIFY(finished.wait(15000));
            const auto result = finished.first().first().value<UpdateCheckResult>();
            QCOMPARE(int(result.kind), int(Kind::newerVersion));
            QVERIFY(!result.requestedByUser);
        }
        // The next start the same day: the time comes from the settings file.
        FeedUpdater second(feedUrl("newer.json"), QStringLiteral("0.1.0"), Paths::settingsFile(),
                           Platform::createFeedFetch());
        const QDateTime last = second.lastCheck();
        QVERIFY(last.isValid());
        QVERIFY(!second.isCheckDue());
        // The limit is a full day and includes its end: 82,800 seconds after the last check is too
        // early, 86,400 is due.
        QVERIFY(!second.isCheckDue(last.addSecs(23 * 3600)));
        QVERIFY(second.isCheckDue(last.addSecs(24 * 3600)));
        // A time before the last check means the clock was set back. That counts as due, or a
        // check stamped in the future could hold off the next ones for long.
        QVERIFY(second.isCheckDue(last.addSecs(-60)));
        QSignalSpy finished(&second, &Updater::checkFinished);
        second.start();
        // A start that is not due checks nothing; the asked-for check runs anyway.
        const UpdateCheckResult asked = runCheck(second);
        QCOMPARE(int(asked.kind), int(Kind::newerVersion));
        QVERIFY(asked.requestedByUser);
        // This spy has listened since before start(), next to the one inside runCheck. One signal
        // in total means that start() had added none by then.
        QCOMPARE(finished.size(), 1);
    }
};

// Gives a QCoreApplication without a display; its event loop is what the network replies and the
// spies' waits run on.
QTEST_GUILESS_MAIN(FeedUpdaterTest)
#include "tst_FeedUpdater.moc"
