#include "Platform/Linux/Screenshots/QtScreenCapture.h"

#include "Platform/Linux/Screenshots/PngFile.h"

#include <QCoroThread>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace {

// Empty when capturing is possible, else why not.
std::optional<QString> missingDisplay()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QStringLiteral("no display to capture: the program runs without a GUI");
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return QStringLiteral("no display to capture (platform \"%1\")").arg(platform);
    if (QGuiApplication::screens().isEmpty())
        return QStringLiteral("no display to capture: no screen is connected");
    return std::nullopt;
}

} // namespace

int QtScreenCapture::screenCount()
{
    if (missingDisplay())
        return 0;
    return int(QGuiApplication::screens().size());
}

QCoro::Task<CaptureResult> QtScreenCapture::capture(QStringList paths)
{
    if (const std::optional<QString> missing = missingDisplay())
        co_return CaptureResult{missing, 0, {}};

    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QImage> images;
    for (qsizetype i = 0; i < paths.size() && i < screens.size(); ++i)
        images << screens.at(i)->grabWindow(0).toImage();

    // PNG encoding of a large screen takes tens of milliseconds: keep it off the main thread.
    auto result = std::make_shared<CaptureResult>();
    std::unique_ptr<QThread> worker(QThread::create([images, paths, result] {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (i >= images.size() || images.at(i).isNull()) {
                *result = {std::nullopt, 1,
                           QStringLiteral("screen %1 could not be grabbed").arg(i + 1)};
                return;
            }
            if (std::optional<QString> error = PngFile::write(images.at(i), paths.at(i))) {
                result->writeError = std::move(error);
                return;
            }
        }
    }));
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    co_return *result;
}
