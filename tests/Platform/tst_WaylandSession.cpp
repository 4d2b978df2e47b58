/*
 * Checks how a Wayland session is recognised from two environment variables and what the actions
 * do when windows cannot be controlled. SessionEnvironment sets both variables before anything
 * asks for them, since WaylandSession::describe() and the Platform factories are called under its
 * values. The first test compares the description and the class each factory picks. The second
 * runs panic, open app and show desktop on factory-made objects, with a fake volume to observe the
 * muting, and compares the exact messages, which are built from the session's description.
 */
#include "Actions/OpenAppAction.h"
#include "Actions/PanicAction.h"
#include "Actions/ShowDesktopAction.h"
#include "Platform/Linux/Screenshots/PortalScreenCapture.h"
#include "Platform/Linux/Screenshots/QtScreenCapture.h"
#include "Platform/Linux/Windows/Wayland/WaylandDesktop.h"
#include "Platform/Linux/Windows/Wayland/WaylandSession.h"
#include "Platform/Linux/Windows/Wayland/WaylandWorkspace.h"
#include "Platform/Linux/Windows/X11/X11Desktop.h"
#include "Platform/Linux/Windows/X11/X11Workspace.h"
#include "Platform/Platform.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets the session's variables for one test and puts the old ones back.
class SessionEnvironment {
public:
    // The old values are read in the initialiser list, before the body overwrites them. The object
    // must therefore be created before the code that reads the variables, and it restores them
    // even when a failed check returns early.
    SessionEnvironment(const QByteArray &waylandDisplay, const QByteArray &sessionType)
        : m_display(qgetenv("WAYLAND_DISPLAY")), m_type(qgetenv("XDG_SESSION_TYPE"))
    {
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("XDG_SESSION_TYPE", sessionType);
    }
    ~SessionEnvironment()
    {
        set("WAYLAND_DISPLAY", m_display);
        set("XDG_SESSION_TYPE", m_type);
    }

private:
    // Empty and unset are treated alike, both when the test's values go in and when the old ones
    // come back.
    static void set(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray m_display, m_type;
};

} // namespace

class WaylandSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Any one sign is enough: a login manager's session type without a socket in the
    // environment (a service started early), or a socket without the type (sway from a
    // console).
    void detectsTheSessionAndPicksItsFacilities_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("session");
        QTest::newRow("X11") << QByteArray() << QByteArray("x11") << QString();
        QTest::newRow("nothing said") << QByteArray() << QByteArray() << QString();
        QTest::newRow("socket") << QByteArray("wayland-1") << QByteArray()
                                << "Wayland session (WAYLAND_DISPLAY=wayland-1)";
        QTest::newRow("session type") << QByteArray() << QByteArray("wayland")
                                      << "Wayland session (XDG_SESSION_TYPE=wayland)";
        QTest::newRow("both") << QByteArray("wayland-0") << QByteArray("wayland")
                              << "Wayland session (WAYLAND_DISPLAY=wayland-0, "
                                 "XDG_SESSION_TYPE=wayland)";
    }
    void detectsTheSessionAndPicksItsFacilities()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, type);
        QFETCH(QString, session);
        SessionEnvironment env(display, type);
        // A row without a session expects describe() to return nothing, which value_or() turns
        // into an empty string. The same column then decides all three factory checks.
        QCOMPARE(WaylandSession::describe().value_or(QString()), session);
        const bool wayland = !session.isEmpty();
        LogCapture log; // X11Workspace without a display says so
        // The cast gives null for any other class, so comparing it with the flag checks both
        // directions: the Wayland class must appear in a Wayland row and must not appear in an X11
        // one.
        QCOMPARE(bool(std::dynamic_pointer_cast<WaylandWorkspace>(Platform::createWorkspace())),
                 wayland);
        QCOMPARE(bool(std::dynamic_pointer_cast<WaylandDesktop>(Platform::createDesktop())),
                 wayland);
        QCOMPARE(
            bool(std::dynamic_pointer_cast<PortalScreenCapture>(Platform::createScreenCapture())),
            wayland);
    }

    // Window control is unavailable, said once with the session's name; panic still
    // mutes but fails saying why, open app still launches, show desktop fails naming the
    // session.
    void otherActionsKeepWorking()
    {
        SessionEnvironment env("wayland-7", "");
        const QString session = *WaylandSession::describe();
        // Capturing starts before the workspace is made, so a line logged during its creation
        // counts towards the single one expected further down.
        LogCapture log;
        auto workspace = Platform::createWorkspace();

        auto volume = std::make_shared<FakeOutputVolume>();
        PanicAction panic(workspace, volume);
        // execute() toggles. The first call reports an error because no window was hidden, yet it
        // mutes to 0 and leaves panic active; the second call succeeds and brings the level back
        // to 0.5.
        const ActionResult engaged = QCoro::waitFor(panic.execute(TriggerEvent{}));
        QCOMPARE(engaged.error()->description,
                 "Sound muted, but no window was hidden: this " + session +
                     " does not let one application hide another's windows");
        QVERIFY(panic.isPanicActive());
        QCOMPARE(volume->level, 0.0f);
        QVERIFY(QCoro::waitFor(panic.execute(TriggerEvent{})).succeeded());
        QCOMPARE(volume->level, 0.5f);

        QTemporaryDir dir;
        const QString marker = dir.filePath("launched");
        const QString script = dir.filePath("app");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        // Closing writes out the buffered script and gives up the write handle; Linux can refuse
        // to execute a file that is still open for writing.
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
        OpenAppAction open(workspace);
        open.setAppPath(script);
        QVERIFY(QCoro::waitFor(open.execute(TriggerEvent{})).succeeded());
        // The script is a separate process, so its marker may appear only after execute() has
        // returned.
        QTRY_VERIFY(QFile::exists(marker));

        // Two panic calls and one launch have used this workspace by now, and the list must still
        // hold exactly one line.
        QCOMPARE(log.messages("Workspace"),
                 QStringList{"Workspace: other applications' windows cannot be listed, hidden "
                             "or raised in this " +
                             session + "; panic mode only mutes, and open app always launches"});

        ShowDesktopAction show(Platform::createDesktop());
        QVERIFY(!QCoro::waitFor(show.execute(TriggerEvent{})).succeeded());
        QCOMPARE(log.messages("ShowDesktopAction"),
                 QStringList{"ShowDesktopAction: cannot toggle the desktop: the desktop cannot be "
                             "shown from another application in this " +
                             session});
    }
};

QTEST_MAIN(WaylandSessionTest)
#include "tst_WaylandSession.moc"
