#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A small JSON file replaced atomically. Content the owner could not decode is not lost:
// the first write after markUnreadable() keeps it beside the file first.
class JsonFile {
public:
    explicit JsonFile(QString path);

    const QString &path() const { return m_path; }

    // The whole content, or nothing when the file cannot be read.
    std::optional<QByteArray> read() const;
    void markUnreadable(QByteArray content);
    // False when the bytes could not be written; the old file then stays as it was.
    bool write(const QByteArray &bytes);

private:
    bool keepUnreadableAside();

    QString m_path;
    std::optional<QByteArray> m_unreadable;
};
