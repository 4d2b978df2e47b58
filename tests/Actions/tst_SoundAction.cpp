/*
 * Plays sounds through SoundAction into a running sound server and records the sink, so tests
 * judge what is heard and not only what the player reports. writeTone and writeM4a make the input,
 * preparePlayer loads it, and playAndHear triggers it and waits for a loud enough recording. The
 * tests share one AudioOutput made in initTestCase. Process and server state outlive a test: the
 * media backend stays loaded, so the test for its late loading comes first, and tests that kill,
 * stop or reroute the server bring it back before they end.
 */
#include "Actions/SoundAction.h"
#include "Actions/support/SinkRecorder.h"
#include "Platform/AudioPlayer.h"
#include "Platform/Linux/Audio/MediaBackendDecoder.h"
#include "Platform/Platform.h"
#include "support/LogCapture.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <csignal>

namespace {

// A steady tone, so the recording shows exactly when it plays and how loud.
void writeTone(const QString &path, double seconds, double amplitude = 0.5)
{
    constexpr int rate = 44100;
    // A tone of 0.3 s has 13230 frames, which at two bytes each make 26460 bytes of data.
    const auto frames = int(seconds * rate);
    // Left uninitialized because the loop below writes both bytes of each frame.
    QByteArray data(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        // An amplitude of 0.5 peaks near 16384 of 32767, which a recording should show as about
        // 0.5.
        const auto sample =
            qint16(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / rate)));
        qToLittleEndian(sample, data.data() + 2 * i);
    }
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
    wav += "RIFF";
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 8 + 16 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(36 + quint32(data.size()));
    wav += "WAVEfmt ";
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second: 44100 frames of 2 bytes are 88200.
    u32(rate * 2);
    // Bytes per frame, then bits per sample: one channel of 16 bits takes 2 bytes.
    u16(2);
    u16(16);
    wav += "data";
    u32(quint32(data.size()));
    wav += data;
    QFile file(path);
    // A failed check in a helper leaves only the helper. The test is marked as failed but goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

// The default content is no sound, which is enough for tests that only list names. An empty
// content makes an empty file.
void touch(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TriggerEvent usbEvent()
{
    return {TriggerType::usbConnect, QDateTime::currentDateTimeUtc(), {}};
}

// Returns once the sound is started, not when it has ended. Success is expected even with no
// player loaded or no server, since a sound that cannot play does not fail the action.
void run(SoundAction &action)
{
    const ActionResult result = QCoro::waitFor(action.execute(usbEvent()));
    QVERIFY(result.succeeded());
}

QStringList fileNames(const QList<BundledSound> &sounds)
{
    QStringList names;
    for (const BundledSound &s : sounds)
        names << s.fileName;
    return names;
}

// Points the resource folder at a folder of the test's own for its lifetime.
class ResourcesOverride {
public:
    // Saves the old value before the body replaces it. Sounds must be looked up while this object
    // lives to come from its folder.
    ResourcesOverride() : m_saved(qgetenv("JOLTMATE_DATA_DIR"))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Sounds"));
        qputenv("JOLTMATE_DATA_DIR", m_dir.path().toLocal8Bit());
    }
    // Runs also when a failed check leaves the test early, so later tests see the built sounds
    // again.
    ~ResourcesOverride() { qputenv("JOLTMATE_DATA_DIR", m_saved); }
    // Without a name this is the Sounds folder itself.
    QString sounds(const QString &name = {}) const
    {
        return QDir(m_dir.path()).filePath(QStringLiteral("Sounds/") + name);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// The rig's sound server.
pid_t rigPulsePid()
{
    // Gives 0 when the file is missing or holds no number. Callers must check for that before
    // kill, where 0 would mean the test's own process group.
    QFile file(qEnvironmentVariable("JOLTMATE_RIG_ROOT") + QStringLiteral("/pulse.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(file.readAll().trimmed().toInt());
}

// Waits at most five seconds and returns standard output as it came, line end included, so callers
// trim it.
QByteArray pactl(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    process.waitForFinished(5000);
    return process.readAllStandardOutput();
}

// AAC in an MP4 container: a format only the media backend reads.
void writeM4a(const QString &path)
{
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    QVERIFY2(!gst.isEmpty(), "gst-launch-1.0 is missing: install gstreamer1.0-tools");
    // Split at the blanks first and the location added afterwards, so a path with blanks in it
    // stays one argument.
    const QStringList args = QStringLiteral("-q audiotestsrc num-buffers=40 freq=440 volume=0.5 ! "
                                            "audioconvert ! avenc_aac ! mp4mux ! filesink")
                                 .split(QLatin1Char(' '))
                             << QStringLiteral("location=") + path;
    // Blocks until the pipeline has ended, so the file is complete when the size is checked.
    QCOMPARE(QProcess::execute(gst, args), 0);
    QVERIFY(QFileInfo(path).size() > 1000);
}

// The kernel lists the libraries mapped into the process here, so a libavcodec among them shows
// that the backend has been loaded.
bool mediaBackendLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libavcodec");
}

// The output writes such a line when it skips a sound, so the number of lines is the number of
// skipped sounds.
QStringList skippedLines(const LogCapture &log)
{
    return log.messages(QStringLiteral("AudioOutput"))
        .filter(QStringLiteral("playback did not start"));
}

// Plays the action's sound and waits until it reaches the sink.
void playAndHear(SoundAction &action, const QString &sink = QStringLiteral("nullsink"))
{
    // Records before the trigger, or the beginning of a short sound would be missed.
    SinkRecorder recorder(sink);
    QVERIFY2(recorder.start(), qPrintable(recorder.error()));
    run(action);
    // Returns as soon as the tone is heard, usually with the sound still playing. The threshold of
    // 0.2 lies well below the 0.5 that writeTone uses by default.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.peak() > 0.2, 5000);
}

const char *const noPlayer =
    "SoundAction: no audio player loaded — choose a sound in Actions settings";

} // namespace

class SoundActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without the variable the shipped sounds cannot be found, and the failure would show up
        // in many tests under other names.
        QVERIFY2(!qEnvironmentVariableIsEmpty("JOLTMATE_DATA_DIR"),
                 "run under ctest: JOLTMATE_DATA_DIR points at the built sounds");
        m_output = Platform::createAudioOutput();
    }

    // Before any test that opens an unreadable file: the media backend, once loaded, stays.
    void theMediaBackendLoadsOnlyForFormatsOnlyItReads()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        writeTone(tone, 0.3);
        SoundAction action(m_output);
        // Opening is tried for each shipped sound, and one of them and a WAV file are played too,
        // before the library check below.
        for (const BundledSound &sound : BundledSound::loadAll())
            QVERIFY(m_output->open(sound.url.toLocalFile(), nullptr));
        playAndHear(action);
        action.preparePlayer(tone);
        playAndHear(action);
        // Says something only while no earlier code in this process has opened a file for the
        // backend; QTest runs the functions in the order they are declared.
        QVERIFY(!mediaBackendLoaded());

        const QString m4a = dir.filePath(QStringLiteral("tone.m4a"));
        writeM4a(m4a);
        action.preparePlayer(m4a);
        QVERIFY(action.player());
        // Loading the player was enough to bring the backend in, before a sound is played.
        QVERIFY(mediaBackendLoaded());
        playAndHear(action);
    }

    void listsAcceptedFilesInCodePointOrder()
    {
        ResourcesOverride resources;
        for (const char *name : {"Bell.wav", "alert.mp3", "readme.txt", "Chime.AIFF"})
            touch(resources.sounds(QString::fromLatin1(name)));
        QDir().mkpath(resources.sounds(QStringLiteral("nested.mp3"))); // judged by name only
        touch(resources.sounds(QStringLiteral(".hidden.caf")));

        const QList<BundledSound> sounds = BundledSound::loadAll();
        // By code point, '.' (0x2E) comes before 'B' (0x42), 'C' (0x43) and 'a' (0x61), so
        // capitals precede small letters. The text file is left out, while "AIFF" in capitals is
        // accepted.
        QCOMPARE(fileNames(sounds),
                 (QStringList{QStringLiteral(".hidden.caf"), QStringLiteral("Bell.wav"),
                              QStringLiteral("Chime.AIFF"), QStringLiteral("alert.mp3"),
                              QStringLiteral("nested.mp3")}));
        QCOMPARE(sounds[2].id, QStringLiteral("Chime"));
        QCOMPARE(sounds[2].url,
                 QUrl::fromLocalFile(resources.sounds(QStringLiteral("Chime.AIFF"))));
        QCOMPARE(BundledSound::defaultSound()->id, QStringLiteral("alert"));

        // Read afresh: without an alert the first listed sound is the default.
        QVERIFY(QFile::remove(resources.sounds(QStringLiteral("alert.mp3"))));
        // The first in the list, even though it is a hidden file.
        QCOMPARE(BundledSound::defaultSound()->fileName, QStringLiteral(".hidden.caf"));
    }

    void missingFolderListsNothingAndLeavesNoPlayer()
    {
        ResourcesOverride resources;
        QVERIFY(QDir(resources.sounds()).removeRecursively());
        QVERIFY(BundledSound::loadAll().isEmpty());
        QVERIFY(!BundledSound::defaultSound());

        // Captures from before the action is made, so the single line expected below also shows
        // that building it without a sound logs nothing under this name.
        LogCapture log;
        SoundAction action(m_output);
        QVERIFY(!action.player());
        run(action);
        QCOMPARE(log.messages(QStringLiteral("SoundAction")),
                 QStringList{QString::fromUtf8(noPlayer)});
    }

    void shipsTheDefaultAndTheShutterSound()
    {
        const QList<BundledSound> sounds = BundledSound::loadAll();
        // A lower bound, so further sounds can be added without touching the test.
        QVERIFY2(sounds.size() >= 5, qPrintable(fileNames(sounds).join(QLatin1Char(','))));
        const auto shutter = std::find_if(sounds.begin(), sounds.end(), [](const auto &s) {
            return s.fileName == QLatin1String("camera_shutter.mp3");
        });
        QVERIFY(shutter != sounds.end());
        QCOMPARE(shutter->displayName(), QStringLiteral("Camera Shutter"));
        QCOMPARE(BundledSound::defaultSound()->id, QStringLiteral("alert"));
        // Every shipped sound opens in the real player.
        for (const BundledSound &sound : sounds) {
            QString error;
            QVERIFY2(m_output->open(sound.url.toLocalFile(), &error), qPrintable(error));
        }
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("single word") << "alert.mp3"
                                     << "Alert";
        QTest::newRow("underscores") << "camera_shutter.mp3"
                                     << "Camera Shutter";
        // Each word gets a capital first letter and small ones after it, whatever the case in the
        // file name.
        QTest::newRow("mixed case") << "LOUD_bEEP.wav"
                                    << "Loud Beep";
        // Only ".mp3" is removed. The remaining dot does not part words, so "bell" keeps its small
        // letter.
        QTest::newRow("last extension only") << "door.bell.mp3"
                                             << "Door.bell";
    }
    void displayName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        const BundledSound sound(fileName, QUrl::fromLocalFile(QStringLiteral("/x/") + fileName));
        QCOMPARE(sound.displayName(), expected);
    }

    void equalityAndHashCoverAllFields()
    {
        // Same file name in two folders: a and b differ in the URL alone, so equality and hash
        // must take it in.
        const BundledSound a(QStringLiteral("a.mp3"),
                             QUrl::fromLocalFile(QStringLiteral("/1/a.mp3")));
        const BundledSound b(QStringLiteral("a.mp3"),
                             QUrl::fromLocalFile(QStringLiteral("/2/a.mp3")));
        QVERIFY(a == BundledSound(a));
        QVERIFY(!(a == b));
        QCOMPARE(qHash(a), qHash(BundledSound(a)));
        QVERIFY(qHash(a) != qHash(b));
    }

    void decodesTheCodedForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("custom");   // expected custom path, or null
        QTest::addColumn<QString>("bundled");  // expected bundled file name, or null
        QTest::addColumn<QString>("location"); // expected bundled file location
        QTest::addColumn<QString>("error");
        const QString shipped = QDir(qEnvironmentVariable("JOLTMATE_DATA_DIR"))
                                    .filePath(QStringLiteral("Sounds/alert.mp3"));
        const QString keys = QStringLiteral("Invalid number of keys found, expected one.");
        QTest::newRow("custom") << QByteArray(R"({"custom":{"_0":"/home/u/a.wav"}})")
                                << "/home/u/a.wav" << QString() << QString() << QString();
        QTest::newRow("custom empty")
            << QByteArray(R"({"custom":{"_0":""}})") << "" << QString() << QString() << QString();
        QTest::newRow("bundled shipped")
            << QByteArray(R"({"bundled":{"_0":{"fileName":"alert.mp3"}}})") << QString()
            << "alert.mp3" << shipped << QString();
        // A sound that is not in the folder still decodes. Its name is kept for encoding, and its
        // location becomes /dev/null, which holds nothing to play.
        QTest::newRow("bundled unknown")
            << QByteArray(R"({"bundled":{"_0":{"fileName":"gone.mp3"}}})") << QString()
            << "gone.mp3"
            << "/dev/null" << QString();
        // Joined to the sounds folder, this name would lead back to a real file. It must still end
        // at /dev/null, as names with a path in them are not looked up.
        QTest::newRow("bundled outside folder")
            << QByteArray(R"({"bundled":{"_0":{"fileName":"../Sounds/alert.mp3"}}})") << QString()
            << "../Sounds/alert.mp3"
            << "/dev/null" << QString();
        QTest::newRow("no key") << QByteArray("{}") << QString() << QString() << QString() << keys;
        // Two valid choices at once are refused with the same message as none, so neither takes
        // precedence.
        QTest::newRow("both keys")
            << QByteArray(R"({"custom":{"_0":"/a"},"bundled":{"_0":{"fileName":"alert.mp3"}}})")
            << QString() << QString() << QString() << keys;
        QTest::newRow("wrong payload")
            << QByteArray(R"({"custom":{"_0":5}})") << QString() << QString() << QString()
            << "Expected a string under \"_0\".";
    }
    void decodesTheCodedForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, custom);
        QFETCH(QString, bundled);
        QFETCH(QString, location);
        QFETCH(QString, error);
        QString message;
        const auto source = SoundSource::fromJson(QJsonDocument::fromJson(json).object(), &message);
        QCOMPARE(message, error);
        // A source must come back exactly when the row expects no error, which a null string
        // stands for.
        QCOMPARE(source.has_value(), error.isNull());
        // Rows that expect an error end here, with the message already checked.
        if (!source)
            return;
        QCOMPARE(source->customPath() ? *source->customPath() : QString(), custom);
        if (!bundled.isNull()) {
            QVERIFY(source->bundledSound());
            QCOMPARE(source->bundledSound()->fileName, bundled);
            QCOMPARE(source->bundledSound()->url.toLocalFile(), location);
            // The id is the name without its last extension: "gone.mp3" gives "gone".
            QCOMPARE(source->bundledSound()->id,
                     bundled.left(bundled.lastIndexOf(QLatin1Char('.'))));
        }
        // Encoding gives back the same object.
        QCOMPARE(source->toJson(), QJsonDocument::fromJson(json).object());
    }

    void startsWithTheDefaultSoundLoaded()
    {
        // Set up before the action, so a failure to load the default sound in the constructor
        // would be caught.
        LogCapture log;
        SoundAction action(m_output);
        QCOMPARE(action.id(), QStringLiteral("playSound"));
        QCOMPARE(action.name(), QStringLiteral("Play Sound"));
        QVERIFY(action.player());
        QVERIFY(log.messages(QStringLiteral("SoundAction")).isEmpty());
    }

    void aPlayedSoundReachesTheSoundServer()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        writeTone(tone, 0.3);
        SoundAction action(m_output);
        action.preparePlayer(tone);
        QVERIFY(action.player());

        SinkRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.error()));
        run(action);
        QVERIFY(action.player()->isPlaying()); // started, not waited for
        // Loudness is awaited first and the end of playing second: the player could report its end
        // without a sound having reached the sink.
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.loudWindowsMs().isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!action.player()->isPlaying(), 5000);
        recorder.stop();
        // The tone's amplitude is 0.5, so 0.3 allows for losses on the way and still rules out
        // noise.
        QVERIFY2(recorder.peak() > 0.3, qPrintable(QString::number(recorder.peak())));

        // The built-in default plays too.
        SoundAction builtIn(m_output);
        // A recorder of its own, since the first one's peak already holds the tone.
        SinkRecorder second;
        QVERIFY2(second.start(), qPrintable(second.error()));
        run(builtIn);
        QTRY_VERIFY_WITH_TIMEOUT(second.peak() > 0.2, 5000);
    }

    void aTriggerWhilePlayingRestartsWithoutOverlap()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        writeTone(tone, 0.8);
        SoundAction action(m_output);
        action.preparePlayer(tone);

        SinkRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.error()));
        QElapsedTimer issued;
        // Started right before the first trigger, so its reading at the restart is the distance
        // between the two triggers.
        issued.start();
        run(action);
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.loudWindowsMs().isEmpty(), 5000);
        // The first window with sound, on the recorder's clock; the span below is measured from
        // it.
        const int firstStart = recorder.loudWindowsMs().first();
        // Half of the 800 ms tone, so the restart falls well inside the first play.
        QTest::qWait(400);
        // On a loaded machine the wait may run long: the span counts from the restart as it
        // was issued, which must fall inside the first play.
        QVERIFY2(action.player()->isPlaying(), "the first play ended before the restart");
        const int restartAfterMs = int(issued.elapsed());
        run(action);
        QTRY_VERIFY_WITH_TIMEOUT(!action.player()->isPlaying(), 5000);
        QTest::qWait(100);
        recorder.stop();

        const QList<int> loud = recorder.loudWindowsMs();
        const int span = loud.last() - firstStart + 10;
        // One play lasts 800 ms; restarted r ms after the first was issued, the sound lasts
        // about r + 800 ms (the two starts' own latencies roughly cancel; how fast a start
        // is, is measured by the sound benchmark). Overlapping plays or a restart ignored
        // would differ by hundreds of milliseconds.
        const int expected = restartAfterMs + 800;
        QVERIFY2(span > expected - 150 && span < expected + 250,
                 qPrintable(QStringLiteral("sound for %1 ms, restart issued %2 ms after the first")
                                .arg(span)
                                .arg(restartAfterMs)));
        // Two overlapping copies would add up above one tone's amplitude.
        QVERIFY2(recorder.peak() < 0.6, qPrintable(QString::number(recorder.peak())));
        // No stall: a restart that stays "playing" in silence leaves a long gap.
        for (qsizetype i = 1; i < loud.size(); ++i)
            QVERIFY2(loud[i] - loud[i - 1] <= 200, qPrintable(QString::number(loud[i - 1])));
    }

    // A server that dies skips sounds with one line each and never blocks; once it is back
    // (restarted under the same address), sounds play again.
    void followsTheSoundServerThroughADeathAndARestart_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("decoded") << "tone.wav";
        QTest::newRow("media backend") << "tone.m4a";
    }
    void followsTheSoundServerThroughADeathAndARestart()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        if (fileName.endsWith(QLatin1String(".m4a")))
            writeM4a(path);
        else
            writeTone(path, 1.0);
        SoundAction action(m_output);
        action.preparePlayer(path);
        QVERIFY(action.player());
        playAndHear(action); // still playing when the server goes

        // Begun after the first play, so only lines from the server's death onwards are counted.
        LogCapture log;
        const pid_t server = rigPulsePid();
        QVERIFY2(server > 0, "run under the rig with NEEDS pulse (no pulse.pid)");
        QCOMPARE(::kill(server, SIGKILL), 0);
        // The process id disappears once the killed server has been reaped.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(server, 0) != 0, 5000);
        // The output must have noticed the loss before the next triggers, as the count of skipped
        // sounds depends on it.
        QTRY_VERIFY_WITH_TIMEOUT(!log.messages(QStringLiteral("AudioOutput"))
                                      .filter(QStringLiteral("no sound server"))
                                      .isEmpty(),
                                 5000);
        run(action);
        run(action);
        QCOMPARE(skippedLines(log).size(), 2);

        // Waits for the start command to end and needs its status to be 0. The line about the
        // return follows in the output's own time, so it is polled for.
        QCOMPARE(QProcess::execute(qEnvironmentVariable("JOLTMATE_RIG_START_PULSE")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(log.messages(QStringLiteral("AudioOutput"))
                                     .contains(QStringLiteral("the sound server is back")),
                                 10000);
        playAndHear(action);
        // Still two: the sound after the return was played and not skipped.
        QCOMPARE(skippedLines(log).size(), 2);
    }

    // A server that stops answering (SIGSTOP) never blocks a trigger; once it goes on, the
    // next sound plays.
    void aStalledServerBlocksNoTrigger()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        writeTone(tone, 0.3);
        SoundAction action(m_output);
        action.preparePlayer(tone);
        playAndHear(action);

        const pid_t server = rigPulsePid();
        QVERIFY2(server > 0, "run under the rig with NEEDS pulse (no pulse.pid)");
        QCOMPARE(::kill(server, SIGSTOP), 0);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 3; ++i)
            run(action);
        // Taken while the server is still stopped, but judged only after SIGCONT, because a failed
        // check here would leave the server frozen for the tests that follow.
        const qint64 elapsed = clock.elapsed();
        QTest::qWait(1000);
        QCOMPARE(::kill(server, SIGCONT), 0);
        QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed))); // a block is for good
        // Sounds held up by the stall must be over first, so that playAndHear hears the new one
        // and not a late one.
        QTRY_VERIFY_WITH_TIMEOUT(!action.player()->isPlaying(), 5000);
        playAndHear(action);
    }

    // Each sound goes to the default output as it is when it starts; a default that goes
    // away leaves the server's next choice, not silence.
    void followsTheDefaultOutput()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        writeTone(tone, 0.3);
        SoundAction action(m_output);
        action.preparePlayer(tone);
        playAndHear(action);

        // pactl prints the number of the loaded module, which is needed to unload it again. An
        // empty answer means the sink was not added.
        const QByteArray module =
            pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=headphones")})
                .trimmed();
        QVERIFY2(!module.isEmpty(), "pactl could not add a second null sink");
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("headphones")});
        {
            // Listens at the former output while the new one is recorded by playAndHear, so a
            // sound sent to both would be noticed.
            SinkRecorder old;
            QVERIFY2(old.start(), qPrintable(old.error()));
            playAndHear(action, QStringLiteral("headphones"));
            QTRY_VERIFY_WITH_TIMEOUT(!action.player()->isPlaying(), 5000);
            // Close to silence: the tone went only to the new default. The recorder ends with this
            // block, before the sink is removed.
            QVERIFY2(old.peak() < 0.05, qPrintable(QString::number(old.peak())));
        }
        pactl({QStringLiteral("unload-module"), QString::fromLatin1(module)});
        // With the added sink gone, the sound must be heard at the first sink again, although no
        // default was set by hand.
        playAndHear(action);
    }

    // After a sound ends no stream stays open (an open stream costs CPU for good), restarts
    // included. (The heap a play keeps is measured by the sound benchmark.)
    void playsLeaveNothingBehind()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        writeTone(tone, 0.2);
        SoundAction action(m_output);
        action.preparePlayer(tone);
        // Asks both sides: the player must report its end, and the server must list no playing
        // stream.
        const auto quiet = [&action] {
            return !action.player()->isPlaying() &&
                   pactl({QStringLiteral("list"), QStringLiteral("short"),
                          QStringLiteral("sink-inputs")})
                       .trimmed()
                       .isEmpty();
        };
        // Restarts come a few milliseconds apart, as triggers do at most.
        for (int i = 0; i < 300; ++i) {
            run(action);
            QTest::qWait(3);
        }
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 5000);
        // One ordinary play after the burst must end just as cleanly.
        run(action);
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 5000);
    }

    void emptyCustomPathLeavesNoPlayer()
    {
        SoundAction action(m_output);
        QVERIFY(action.player());
        LogCapture log;
        action.preparePlayer(SoundSource::custom(QString()));
        QVERIFY(!action.player());
        // An empty path means that no sound is chosen and is no failed load. The diagnostic comes
        // only when a trigger finds no player.
        QVERIFY(log.messages(QStringLiteral("SoundAction")).isEmpty());
        run(action);
        QCOMPARE(log.messages(QStringLiteral("SoundAction")),
                 QStringList{QString::fromUtf8(noPlayer)});
    }

    void failedLoadReplacesAWorkingPlayer_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("missing file") << "gone.mp3" << QByteArray();
        QTest::newRow("text named mp3") << "notes.mp3" << QByteArray("just some text\n");
        // Empty but not null, so a file without content is written, unlike the first row, where
        // there is none.
        QTest::newRow("empty file") << "empty.wav" << QByteArray("");
        // "dir" is a mark for the test body to make a folder under that name.
        QTest::newRow("folder") << "folder.mp3" << QByteArray("dir");
    }
    void failedLoadReplacesAWorkingPlayer()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        if (content == "dir")
            QVERIFY(QDir().mkpath(path));
        else if (!content.isNull())
            touch(path, content);

        SoundAction action(m_output);
        // The default sound is loaded at first, so the missing player below results from the
        // failed load. The old sound must not go on standing in for the one chosen.
        QVERIFY(action.player());
        LogCapture log;
        action.preparePlayer(SoundSource::custom(path));
        QVERIFY(!action.player());
        const QStringList messages = log.messages(QStringLiteral("SoundAction"));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("SoundAction: failed to load player — ")),
                 qPrintable(messages[0]));
        // The fixed beginning is 37 characters long, so more than 40 leaves at least four for the
        // reason.
        QVERIFY2(messages[0].size() > 40, qPrintable(messages[0])); // carries a reason
        log.clear();
        run(action);
        QCOMPARE(log.messages(QStringLiteral("SoundAction")),
                 QStringList{QString::fromUtf8(noPlayer)});
    }

private:
    // Made once and handed to each action, so later tests use the same output that has lived
    // through the server's death and return.
    std::shared_ptr<AudioOutput> m_output;
};

// As main() does, before any thread.
void chooseBackend()
{
    MediaBackendDecoder::chooseBackend();
}
// Runs during static initialization, ahead of main and so before QTest creates the application
// object.
Q_CONSTRUCTOR_FUNCTION(chooseBackend)

QTEST_GUILESS_MAIN(SoundActionTest)
#include "tst_SoundAction.moc"
