/*
 * Captures the screens into PNG files on the desktop and plays a shutter sound as it starts. A run
 * first checks the permission, then builds the file names from the trigger's time and the number
 * of screens, and waits for the capture service. The service's result is mapped to one ActionError
 * by testing its failure fields in a fixed order. The shutter player is loaded once, at
 * construction, and reused by later runs.
 */
#include "Actions/ScreenshotAction.h"

#include "Config/AppConfig.h"
#include "Platform/AudioPlayer.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/Paths.h"
#include "Platform/PlatformServices.h"
#include "Platform/ScreenCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScreenshot, "com.joltmate.ScreenshotAction")

ActionError ScreenshotError::nonZeroExit(int status)
{
    return {QStringLiteral("nonZeroExit(%1)").arg(status),
            QStringLiteral("screencapture exited with code %1").arg(status)};
}

ActionError ScreenshotError::writeFailed(const QString &cause)
{
    return {QStringLiteral("writeFailed(\"%1\")").arg(cause), cause};
}

// Serves both a permission missing before the capture, with an empty cause, and a refusal during
// it, whose cause is added in parentheses.
ActionError ScreenshotError::permissionDenied(const QString &cause)
{
    QString description = QString::fromUtf8(GuidanceTexts::screenshotPermissionMissing);
    if (!cause.isEmpty())
        description += QStringLiteral(" (%1)").arg(cause);
    return {QStringLiteral("permissionDenied"), description};
}

ScreenshotAction::ScreenshotAction(std::shared_ptr<ScreenCapture> capture,
                                   std::shared_ptr<AudioOutput> audio, QObject *parent)
    : ActionHandler(parent), m_capture(std::move(capture)), m_audio(std::move(audio))
{
    // The result may be null, when the sound file or the audio output is missing; runs then go
    // ahead silently.
    m_shutterPlayer = loadShutterPlayer();
}

ScreenshotAction::~ScreenshotAction() = default;

std::unique_ptr<AudioPlayer> ScreenshotAction::loadShutterPlayer()
{
    const QString path =
        QDir(Paths::resourcesDirectory()).filePath(QStringLiteral("Sounds/camera_shutter.mp3"));
    if (!QFileInfo(path).isFile()) {
        qCCritical(lcScreenshot, "ScreenshotAction: camera_shutter.mp3 not found in bundle");
        return nullptr;
    }
    if (!m_audio)
        return nullptr;
    QString error;
    std::unique_ptr<AudioPlayer> player = m_audio->open(path, &error);
    if (player)
        player->prepareToPlay();
    return player;
}

QString ScreenshotAction::formatTimestamp(const QDateTime &timestamp)
{
    // The quoted word is literal text and HH is the 24-hour clock, so nine seconds past 14:05
    // local time ends the name in "at 14.05.09". Dots stand in for colons, which some file systems
    // refuse in names.
    return QLocale::system().toString(timestamp.toLocalTime(),
                                      QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

QString ScreenshotAction::destinationFolder()
{
    return Paths::desktopDirectory();
}

QStringList ScreenshotAction::outputPaths(const QString &folder, const QString &formattedTime,
                                          int screenCount)
{
    const QDir dir(folder);
    QStringList paths;
    // At least one path is produced, even for a screen count of 0.
    for (int i = 1; i <= std::max(screenCount, 1); ++i) {
        QString name = QStringLiteral("Screenshot ") + formattedTime;
        // Numbers appear only with several screens: a count of 1 gives one plain name, a count of
        // 2 gives names ending in "(1)" and "(2)".
        if (screenCount >= 2)
            name += QStringLiteral(" (%1)").arg(i);
        name += QStringLiteral(".png");
        paths << dir.filePath(name);
    }
    return paths;
}

QCoro::Task<ActionResult> ScreenshotAction::execute(TriggerEvent trigger)
{
    if (!m_capture->hasPermission()) {
        qCCritical(lcScreenshot, "%s", GuidanceTexts::screenshotPermissionLog);
        // The request does not rescue this run: it ends with an error whatever the user answers,
        // and a later run checks the permission again.
        m_capture->requestPermission();
        co_return ScreenshotError::permissionDenied({});
    }

    const QString folder = destinationFolder();
    QDir().mkpath(folder); // a fresh account may have no Desktop folder yet
    // The name uses the moment of the trigger rather than the time the capture finishes.
    const QString time = formatTimestamp(trigger.timestamp);
    const QStringList paths = outputPaths(folder, time, m_capture->screenCount());

    if (m_shutterPlayer) {
        // The same player serves each run, so it is taken back to the start before it plays again.
        m_shutterPlayer->rewind();
        // Starts before the capture's outcome is known, so the sound is heard even when the
        // capture then fails.
        m_shutterPlayer->play();
    }

    const CaptureResult result = co_await m_capture->capture(paths);
    // The first matching test decides the error. The exit status comes last, so a launch failure,
    // a refusal or a write error is reported as such even if the status is nonzero too.
    if (result.launchError) {
        qCCritical(lcScreenshot, "ScreenshotAction: failed to run screencapture: %s",
                   qUtf8Printable(*result.launchError));
        co_return ActionError{QStringLiteral("launchFailed(\"%1\")").arg(*result.launchError),
                              *result.launchError};
    }
    if (result.denied) {
        // The desktop asked the user, who refused: as without the permission.
        qCCritical(lcScreenshot, "%s", GuidanceTexts::screenshotPermissionLog);
        // The detail goes to the debug log when there is one, and also into the error's
        // description below.
        if (!result.description.isEmpty())
            qCDebug(lcScreenshot, "ScreenshotAction: %s", qUtf8Printable(result.description));
        co_return ScreenshotError::permissionDenied(result.description);
    }
    if (result.writeError) {
        qCCritical(lcScreenshot, "ScreenshotAction: %s", qUtf8Printable(*result.writeError));
        co_return ScreenshotError::writeFailed(*result.writeError);
    }
    if (result.status != 0) {
        qCCritical(lcScreenshot, "ScreenshotAction: screencapture exited %d", result.status);
        if (!result.description.isEmpty())
            qCDebug(lcScreenshot, "ScreenshotAction: %s", qUtf8Printable(result.description));
        // The error carries the exit code alone; the service's description goes no further than
        // the debug log above.
        co_return ScreenshotError::nonZeroExit(result.status);
    }
    co_return ActionResult::success();
}

std::shared_ptr<ActionHandler> ScreenshotAction::create(const PlatformServices &services,
                                                        [[maybe_unused]] AppConfig *config)
{
    // No settings are read; the capture and audio services are all the action needs.
    return std::make_shared<ScreenshotAction>(services.screenCapture, services.audioOutput);
}
