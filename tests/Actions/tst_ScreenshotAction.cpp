/*
 * Checks the screenshot action from its file names and log lines to the pixels of real captures.
 * Most tests build the action from two fakes, a capture with a preset result and a sound output,
 * which write to one shared journal, so the order of sound and capture can be compared as a single
 * list. Two tests swap in the real capture and read the desktop directory afterwards, and one
 * sends an event through the engine to see what it prints. The sound directory has to be in the
 * environment before an action is constructed, because the constructor is where the shutter sound
 * is looked up.
 */
#include "Actions/ScreenshotAction.h"
#include "Actions/X11Clients.h"
#include "Core/ActionEngine.h"
#include "Platform/AudioPlayer.h"
#include "Platform/Linux/Screenshots/QtScreenCapture.h"
#include "Platform/Paths.h"
#include "Platform/ScreenCapture.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/StdoutCapture.h"
#include "support/TestChannel.h"
#include "support/fakes/FakeAudioOutput.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The sound output's requests and the capture's, in one order.
const std::shared_ptr<SoundLog> sounds = std::make_shared<SoundLog>();
// Bound to the list inside the shared log, so entries made by the fake output and by FakeCapture
// land in one sequence. It must stay below the line that creates the log, since globals in a file
// are initialised in order of definition.
QStringList &journal = sounds->journal;

// Takes no picture: it notes each request and answers with whatever the test put in its fields.
// Set those fields before running the action.
class FakeCapture : public ScreenCapture {
public:
    bool hasPermission() override { return permission; }
    void requestPermission() override { journal << QStringLiteral("request"); }
    int screenCount() override { return screens; }
    // There is no co_await in the body, so the result is ready without the event loop. The paths
    // are kept for the test to compare.
    QCoro::Task<CaptureResult> capture(QStringList paths) override
    {
        journal << QStringLiteral("capture");
        captured = paths;
        co_return result;
    }

    // The defaults describe the case that succeeds: permission granted, one screen and a default
    // result, which the action takes as success. A test changes only the field it is about.
    bool permission = true;
    int screens = 1;
    CaptureResult result;
    QStringList captured;
};

// Paints one flat colour, so a single sampled pixel tells which window, and so which screen, a
// picture shows.
class ColourWindow : public QRasterWindow {
public:
    explicit ColourWindow(QColor colour) : m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), m_colour);
    }

private:
    QColor m_colour;
};

// The time matters here: the action names its files after the event and not after the clock.
TriggerEvent eventAt(const QDateTime &time)
{
    return TriggerEvent{TriggerType::slap, time, {}};
}

} // namespace

// Lets the result type be stored as a column of the data table and fetched again. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(CaptureResult)

class ScreenshotActionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;

private Q_SLOTS:
    void initTestCase()
    {
        // A shutter sound the fake output accepts; the real one ships with the sounds.
        QVERIFY(QDir(m_data.path()).mkpath("Sounds"));
        // A few bytes are enough because the fake output does not decode them. The file is closed
        // before any action is built, so the content is on disk by then.
        QFile sound(m_data.filePath("Sounds/camera_shutter.mp3"));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.write("ID3");
        sound.close();
        qputenv("JOLTMATE_DATA_DIR", m_data.path().toLocal8Bit());
    }

    // Runs before each test function and each data row. Constructing an action with the sound
    // present adds two entries, which is why tests either skip them with mid(2) or clear the
    // journal again.
    void init() { journal.clear(); }

    void identity()
    {
        ScreenshotAction action(std::make_shared<FakeCapture>(),
                                std::make_shared<FakeAudioOutput>(sounds));
        QCOMPARE(action.id(), QStringLiteral("captureScreenshot"));
        QCOMPARE(action.name(), QStringLiteral("Capture Screenshot"));
        QCOMPARE(action.actionType(), ActionType::captureScreenshot);
        // Nothing was executed here: the constructor alone opens and prepares the sound, so that a
        // later run only has to rewind and play.
        QCOMPARE(journal, (QStringList{"open camera_shutter.mp3", "prepare"}));
    }

    void fileNames_data()
    {
        QTest::addColumn<int>("screens");
        QTest::addColumn<QStringList>("names");
        const QString t = QStringLiteral("2025-03-14 at 09.26.53");
        // Zero screens gives the same plain name as one; the numbered suffix appears only from two
        // screens on.
        QTest::newRow("none") << 0 << QStringList{"Screenshot " + t + ".png"};
        QTest::newRow("one") << 1 << QStringList{"Screenshot " + t + ".png"};
        QTest::newRow("three") << 3
                               << QStringList{"Screenshot " + t + " (1).png",
                                              "Screenshot " + t + " (2).png",
                                              "Screenshot " + t + " (3).png"};
    }
    void fileNames()
    {
        QFETCH(int, screens);
        QFETCH(QStringList, names);
        auto capture = std::make_shared<FakeCapture>();
        capture->screens = screens;
        ScreenshotAction action(capture, std::make_shared<FakeAudioOutput>(sounds));
        const QDateTime time(QDate(2025, 3, 14), QTime(9, 26, 53));
        QVERIFY(QCoro::waitFor(action.execute(eventAt(time))).succeeded());
        QStringList expected;
        for (const QString &name : names)
            expected << QDir(Paths::desktopDirectory()).filePath(name);
        QCOMPARE(capture->captured, expected);
        // The shutter starts from the beginning before the capture.
        QCOMPARE(journal.mid(2), (QStringList{"rewind", "play", "capture"}));
    }

    void withoutPermissionNothingIsCaptured()
    {
        LogCapture log;
        auto capture = std::make_shared<FakeCapture>();
        capture->permission = false;
        ScreenshotAction action(capture, std::make_shared<FakeAudioOutput>(sounds));
        // Drops the entries from construction, so the single "request" below proves that neither
        // the shutter nor the capture ran.
        journal.clear();
        const ActionResult result =
            QCoro::waitFor(action.execute(eventAt(QDateTime::currentDateTime())));
        QCOMPARE(result.error()->text, "permissionDenied");
        QCOMPARE(journal, QStringList{"request"});
        QCOMPARE(log.messages("ScreenshotAction"),
                 QStringList{"ScreenshotAction: the desktop's screenshot permission is not "
                             "granted — requesting"});
    }

    void failuresBecomeErrors_data()
    {
        QTest::addColumn<CaptureResult>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        // The third member, "disk full", appears in none of the expected strings; the exit status
        // alone makes the error text.
        QTest::newRow("exit 1") << CaptureResult{std::nullopt, 1, "disk full"} << "nonZeroExit(1)"
                                << "screencapture exited with code 1"
                                << "ScreenshotAction: screencapture exited 1";
        // The exit status is 0 here, yet the run must fail: a description in the first member is
        // enough.
        QTest::newRow("no display")
            << CaptureResult{QStringLiteral("no display to capture"), 0, {}}
            << "launchFailed(\"no display to capture\")"
            << "no display to capture"
            << "ScreenshotAction: failed to run screencapture: no display to capture";
        // Also exit status 0, with only the fourth member set. Its text reaches the log unchanged,
        // without a screencapture prefix.
        QTest::newRow("write failed")
            << CaptureResult{std::nullopt,
                             0,
                             {},
                             QStringLiteral("cannot write a.png: File too large")}
            << "writeFailed(\"cannot write a.png: File too large\")"
            << "cannot write a.png: File too large"
            << "ScreenshotAction: cannot write a.png: File too large";
    }

    // The desktop's portal asked and the user said no: a failed run that says so.
    void aRefusedCaptureFails()
    {
        LogCapture log;
        auto capture = std::make_shared<FakeCapture>();
        // The permission field stays true, so the action gets as far as capturing and learns of
        // the refusal from the result, unlike in withoutPermissionNothingIsCaptured.
        capture->result.denied = true;
        capture->result.description = "the screenshot portal's request was refused";
        ScreenshotAction action(capture, std::make_shared<FakeAudioOutput>(sounds));
        const ActionResult result =
            QCoro::waitFor(action.execute(eventAt(QDateTime::currentDateTime())));
        QCOMPARE(result.error()->description,
                 "The desktop did not allow the screenshot (its screenshot portal's permission) "
                 "(the screenshot portal's request was refused)");
        QCOMPARE(log.messages("ScreenshotAction").value(0),
                 QStringLiteral("ScreenshotAction: the desktop's screenshot permission is not "
                                "granted — requesting"));
    }
    void failuresBecomeErrors()
    {
        QFETCH(CaptureResult, result);
        QFETCH(QString, text);
        QFETCH(QString, description);
        QFETCH(QString, message);
        LogCapture log;
        auto capture = std::make_shared<FakeCapture>();
        capture->result = result;
        ScreenshotAction action(capture, std::make_shared<FakeAudioOutput>(sounds));
        const ActionResult run =
            QCoro::waitFor(action.execute(eventAt(QDateTime::currentDateTime())));
        QVERIFY(run.error());
        QCOMPARE(run.error()->text, text);
        QCOMPARE(run.error()->description, description);
        // value(0) gives an empty string when nothing was logged, so the comparison fails instead
        // of reading past the end.
        QCOMPARE(log.messages("ScreenshotAction").value(0), message);
    }

    void theEngineReportsTheExitStatus()
    {
        auto capture = std::make_shared<FakeCapture>();
        capture->result = CaptureResult{std::nullopt, 1, {}};
        TestChannel channel;
        ActionEngine engine;
        engine.registerHandler(
            std::make_shared<ScreenshotAction>(capture, std::make_shared<FakeAudioOutput>(sounds)));
        engine.subscribe(channel.stream(), [](const TriggerEvent &) {
            return QList<ActionType>{ActionType::captureScreenshot};
        });
        // Must be watching before the event is sent, or a run that ends quickly would be missed.
        QSignalSpy finished(&engine, &ActionEngine::runFinished);
        LogCapture log; // keeps the diagnostic out of the test's own output
        QString text;
        {
            // The inner block ends the capture before the comparison. The text has to be copied
            // out while the object still exists.
            StdoutCapture out;
            channel.send(eventAt(QDateTime::currentDateTime()));
            QTRY_COMPARE(finished.size(), 1);
            text = out.text();
        }
        QCOMPARE(text, "[ActionEngine] Action captureScreenshot failed: nonZeroExit(1)\n");
    }

    void missingShutterSoundCapturesSilently()
    {
        QTemporaryDir empty;
        qputenv("JOLTMATE_DATA_DIR", empty.path().toLocal8Bit());
        LogCapture log;
        auto capture = std::make_shared<FakeCapture>();
        ScreenshotAction action(capture, std::make_shared<FakeAudioOutput>(sounds));
        // Put back right after construction and before the first check, because a failing check
        // leaves the function and later tests would then find no sound.
        qputenv("JOLTMATE_DATA_DIR", m_data.path().toLocal8Bit());
        QVERIFY(!action.hasShutterPlayer());
        QCOMPARE(log.messages("ScreenshotAction"),
                 QStringList{"ScreenshotAction: camera_shutter.mp3 not found in bundle"});
        QVERIFY(QCoro::waitFor(action.execute(eventAt(QDateTime::currentDateTime()))).succeeded());
        QCOMPARE(journal, QStringList{"capture"});
    }

    // The real capture: one coloured window per screen, one PNG per screen named after
    // the event's time, which lies in the past.
    void capturesEveryScreenToTheDesktop()
    {
        X11Clients x; // waits for the window manager
        const QList<QScreen *> screens = QGuiApplication::screens();
        // Unset or not a number reads as 0, and the screen count is then not checked.
        const int expected = qEnvironmentVariableIntValue("JOLTMATE_EXPECT_SCREENS");
        if (expected > 0)
            QCOMPARE(int(screens.size()), expected);
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        // Owns the windows until the end of the test, so they are still on screen when the picture
        // is taken.
        std::vector<std::unique_ptr<ColourWindow>> windows;
        for (qsizetype i = 0; i < screens.size(); ++i) {
            auto w = std::make_unique<ColourWindow>(colours.value(i, Qt::magenta));
            w->setScreen(screens[i]);
            w->setGeometry(
                QRect(screens[i]->geometry().topLeft() + QPoint(50, 50), QSize(300, 200)));
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get(), 20000));
            windows.push_back(std::move(w));
        }
        QTest::qWait(100); // let the window manager finish placing the frames

        auto capture = std::make_shared<QtScreenCapture>();
        ScreenshotAction action(capture, std::make_shared<FakeAudioOutput>(sounds));
        // An hour back, so a file named after the current time would not be found below.
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(QCoro::waitFor(action.execute(eventAt(stamp))).succeeded());

        const QString time = ScreenshotAction::formatTimestamp(stamp);
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const QString name =
                screens.size() == 1 ? QStringLiteral("Screenshot %1.png").arg(time)
                                    : QStringLiteral("Screenshot %1 (%2).png").arg(time).arg(i + 1);
            const QString path = QDir(Paths::desktopDirectory()).filePath(name);
            QImage image(path, "png");
            QVERIFY2(!image.isNull(), qPrintable(path));
            QCOMPARE(image.size(), screens[i]->geometry().size() * screens[i]->devicePixelRatio());
            // The window covers x 50 to 349 and y 50 to 249 of its screen, so (150, 150) lies 100
            // inside its left and top edges. At a pixel ratio of 2 the sample is taken at (300,
            // 300) of the image.
            const QPoint inside = QPoint(150, 150) * screens[i]->devicePixelRatio();
            QCOMPARE(image.pixelColor(inside), colours.value(i, Qt::magenta));
        }
    }

    // A full Desktop: the run fails with the cause and leaves no empty picture behind.
    void aFullDesktopIsAnErrorAndLeavesNoFile()
    {
        X11Clients x;
        auto capture = std::make_shared<QtScreenCapture>();
        ScreenshotAction action(capture, std::make_shared<FakeAudioOutput>(sounds));
        const QDir desktop(Paths::desktopDirectory());
        const QStringList before = desktop.entryList(QDir::Files);
        LogCapture log;
        ActionResult run;
        {
            // Holds only for this block, so the checks and their output run without the limit.
            FileSizeLimit limit(100);
            QVERIFY(limit.isActive());
            run = QCoro::waitFor(action.execute(eventAt(QDateTime::currentDateTime())));
        }
        QVERIFY(run.error());
        // The time in the middle of the name is not known here, so only the start and the end of
        // the message are compared.
        QVERIFY2(run.error()->text.startsWith("writeFailed(\"cannot write " +
                                              desktop.absolutePath() + "/Screenshot "),
                 qPrintable(run.error()->text));
        QVERIFY2(run.error()->description.endsWith(": File too large"),
                 qPrintable(run.error()->description));
        QCOMPARE(desktop.entryList(QDir::Files), before);
    }

    void formatsWithThePattern()
    {
        // The single-digit month and hour show the zero padding: 3 becomes 03 and 9 becomes 09.
        const QDateTime morning(QDate(2025, 3, 14), QTime(9, 26, 53));
        QCOMPARE(ScreenshotAction::formatTimestamp(morning),
                 QStringLiteral("2025-03-14 at 09.26.53"));
    }
};

// Creates the application object that the windows and the screen list need, then runs the slots.
QTEST_MAIN(ScreenshotActionTest)
#include "tst_ScreenshotAction.moc"
