#pragma once

#include "Core/ActionHandler.h"

#include <QStringList>

#include <memory>

class AudioOutput;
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
    QString name() const override { return QStringLiteral("Capture Screenshot"); }
    ActionType actionType() const override { return ActionType::captureScreenshot; }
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
