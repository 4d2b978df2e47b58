#include "Platform/Linux/PngFile.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

std::optional<QString> PngFile::write(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    const auto failure = [&](const QString &cause) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(path, cause);
    };
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    QImageWriter writer(&file, "png");
    const bool written = writer.write(image);
    // Qt 6.4's commit() reports success even when its final buffered flush fails, and a
    // failed write says only "Unknown error" until the flush names the cause (no space
    // left, file too large).
    const bool flushed = file.flush();
    if (!written || !flushed || file.error() != QFileDevice::NoError)
        return failure(file.error() != QFileDevice::NoError ? file.errorString()
                                                            : writer.errorString());
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}
