#pragma once

#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"

#include <QStringList>

#include <memory>

class AppConfig;
class AudioOutput;
struct PlatformServices;
class AudioPlayer;
class ScreenCapture;

// The error kinds of the screenshot action.
struct ScreenshotError {
    static ActionError nonZeroExit(int status);
    // A file could not be written whole (a full Desktop); cause names the file.
    static ActionError writeFailed(const QString &cause);
    // The desktop did not let us take the picture; cause is the desktop's own word, if any.
    static ActionError permissionDenied(const QString &cause);
};

// Saves one picture per screen to the Desktop, with a shutter sound.
class ScreenshotAction : public ActionHandler {
    Q_OBJECT

public:
    ScreenshotAction(std::shared_ptr<ScreenCapture> capture, std::shared_ptr<AudioOutput> audio,
                     QObject *parent = nullptr);
    ~ScreenshotAction() override;

    QString id() const override { return QStringLiteral("captureScreenshot"); }
    static std::shared_ptr<ActionHandler> create(const PlatformServices &services,
                                                 AppConfig *config);
    static constexpr ActionDescriptor descriptor{
        ActionType::captureScreenshot,
        QT_TRANSLATE_NOOP("ActionCatalog", "Capture Screenshot"),
        "Capture Screenshot",
        "camera.fill",
        3,
        3,
        "ScreenshotActionCard",
        nullptr,
        nullptr,
        &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

    bool hasShutterPlayer() const { return m_shutterPlayer != nullptr; }

    // The files one capture writes: "Screenshot <time>.png", numbered "(i)" from two
    // screens on.
    static QStringList outputPaths(const QString &folder, const QString &formattedTime,
                                   int screenCount);
    static QString formatTimestamp(const QDateTime &timestamp);

private:
    std::unique_ptr<AudioPlayer> loadShutterPlayer();
    static QString destinationFolder();

    std::shared_ptr<ScreenCapture> m_capture;
    std::shared_ptr<AudioOutput> m_audio;
    std::unique_ptr<AudioPlayer> m_shutterPlayer;
};
