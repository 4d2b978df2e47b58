#pragma once

#include <QString>

#include <optional>

class QImage;

// Writes a PNG so that the file is either whole or not there: a failed write (a full
// Desktop, a size limit) leaves any older file of that name as it was.
namespace PngFile {

// Empty on success, else the cause, naming the file.
std::optional<QString> write(const QImage &image, const QString &path);

} // namespace PngFile
