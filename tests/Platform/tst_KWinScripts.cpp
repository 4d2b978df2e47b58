/*
 * Checks how KWinScripts finds KWin on D-Bus, runs scripts there and reports a KWin that is
 * absent, silent or restarted. A Python child process plays KWin: it prints "ready", then the name
 * of each scripting call it receives, and the tests compare that output to see what was really
 * asked of it. Tests that start the child wait for the ready line before they connect, and kill it
 * through a scope guard so that the next test finds the bus without it.
 */
#include "Platform/Linux/Windows/KWin/KWinScripts.h"
#include "Platform/Linux/Windows/KWin/KWinWorkspace.h"
#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

// KWin's scripting when it does not answer, against a stand-in on the rig's session bus.
class KWinScriptsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noKWinOnTheBus()
    {
        QString error;
        QVERIFY(!KWinScripts::connect(&error));
        QCOMPARE(error, QStringLiteral("org.kde.KWin is not on the session bus"));
    }

    // Only KWin's own connection may answer a script, and only with its token.
    void onlyKWinAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("taken");
        QTest::newRow("from KWin") << "kwin" << true;
        QTest::newRow("from another connection") << "stranger" << false;
    }
    // In the stranger row the answer does arrive, but from another connection. It has to be
    // dropped, so run() ends in the same timeout as if nobody had answered.
    void onlyKWinAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, taken);
        QProcess kwin;
        kwin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        kwin.start("/usr/bin/python3", {QFINDTESTDATA("support/fake-kwin.py"), "--answer", answer});
        QVERIFY2(kwin.waitForReadyRead(10000),
                 "/usr/bin/python3 with Gio is needed: install python3-gi");
        // The first read may bring just part of the line. The loop goes on until a whole line is
        // there and gives up once 2 seconds pass without new output.
        while (!kwin.canReadLine() && kwin.waitForReadyRead(2000)) {
        }
        QCOMPARE(kwin.readLine().trimmed(), QByteArray("ready"));
        // A guard, because a failing check returns from the middle of the test and the child would
        // otherwise keep running.
        const auto stop = qScopeGuard([&] {
            kwin.kill();
            kwin.waitForFinished(2000);
        });
        QString error;
        std::shared_ptr<KWinScripts> scripts = KWinScripts::connect(&error);
        QVERIFY2(scripts, qPrintable(error));
        const std::optional<QJsonDocument> reply = scripts->run("answer([1, 2]);", {}, &error);
        QCOMPARE(reply.has_value(), taken);
        if (taken)
            QCOMPARE(reply->array(), (QJsonArray{1, 2}));
        else
            QCOMPARE(error, QStringLiteral("the KWin script did not answer within 2000 ms"));
    }

    // One script in KWin answers every run; a KWin that restarted gets a new one.
    void oneScriptServesEveryRun()
    {
        // Declared outside the loop and connected in the first pass only, so the second pass uses
        // the same object against a new KWin process.
        QString error;
        std::shared_ptr<KWinScripts> scripts;
        for (int kwinStart = 1; kwinStart <= 2; ++kwinStart) {
            QProcess kwin;
            kwin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            kwin.start("/usr/bin/python3",
                       {QFINDTESTDATA("support/fake-kwin.py"), "--answer", "kwin"});
            QVERIFY2(kwin.waitForReadyRead(10000),
                     "/usr/bin/python3 with Gio is needed: install python3-gi");
            while (!kwin.canReadLine() && kwin.waitForReadyRead(2000)) {
            }
            QCOMPARE(kwin.readLine().trimmed(), QByteArray("ready"));
            const auto stop = qScopeGuard([&] {
                kwin.kill();
                kwin.waitForFinished(2000);
            });
            if (!scripts)
                scripts = KWinScripts::connect(&error);
            QVERIFY2(scripts, qPrintable(error));
            for (int run = 0; run < 3; ++run) {
                const std::optional<QJsonDocument> reply =
                    scripts->run("answer([1, 2]);", {}, &error);
                QVERIFY2(reply, qPrintable(error));
                QCOMPARE(reply->array(), (QJsonArray{1, 2}));
            }
            // The count runs on across restarts: 1 after the first KWin, 2 after the second,
            // although each of them served three runs.
            QCOMPARE(scripts->scriptsLoaded(), kwinStart);
            QByteArray calls;
            // QTRY_COMPARE evaluates its expression repeatedly, so += gathers output that arrives
            // in pieces. An exact match shows that three runs caused a single load and start.
            QTRY_COMPARE((calls += kwin.readAll()), QByteArray("loadScript\nstart\n"));
        }
    }

    // One script waits its time out; the runs after it fail at once instead of holding the
    // main thread once more for every window; the workspace says so once.
    void aHungKWinIsWaitedForOnce()
    {
        QProcess kwin;
        kwin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        kwin.start("/usr/bin/python3", {QFINDTESTDATA("support/fake-kwin.py")});
        QVERIFY2(kwin.waitForReadyRead(10000),
                 "/usr/bin/python3 with Gio is needed: install python3-gi");
        while (!kwin.canReadLine() && kwin.waitForReadyRead(2000)) {
        }
        QCOMPARE(kwin.readLine().trimmed(), QByteArray("ready"));
        const auto stop = qScopeGuard([&] {
            kwin.kill();
            kwin.waitForFinished(2000);
        });

        QString error;
        std::shared_ptr<KWinScripts> scripts = KWinScripts::connect(&error);
        QVERIFY2(scripts, qPrintable(error));
        QVERIFY(!scripts->run("answer([]);", QJsonObject(), &error));
        QCOMPARE(error, QStringLiteral("the KWin script did not answer within 2000 ms"));
        QByteArray calls;
        // After the timeout the unanswered script is unloaded again, hence the third call.
        QTRY_COMPARE((calls += kwin.readAll()), QByteArray("loadScript\nstart\nunloadScript\n"));

        LogCapture log;
        KWinWorkspace workspace(scripts);
        QVERIFY(workspace.runningApplications().isEmpty());
        QVERIFY(workspace.runningApplications("jm.alpha").isEmpty());
        QCOMPARE(log.messages("Workspace").size(), 1);
        QVERIFY2(log.messages("Workspace")[0].startsWith(
                     "Workspace: cannot list KWin's windows: KWin left a script unanswered "),
                 qPrintable(log.messages("Workspace")[0]));
        // Gives a further call time to show up; qWait runs the event loop, which QProcess needs to
        // take in new output.
        QTest::qWait(100);
        QCOMPARE(kwin.bytesAvailable(), 0); // not asked again
    }
};

QTEST_MAIN(KWinScriptsTest)
#include "tst_KWinScripts.moc"
