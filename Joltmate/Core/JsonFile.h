#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace FileSystem {
class RecycledFile;
}

// A small JSON file replaced atomically: every write leaves either the whole new content or
// the old file. Content the owner could not decode is not lost: the first write after
// markUnreadable() keeps it beside the file first, and so does a file that could not be read
// at all (no permission, not a regular file, too large), which is moved aside unread.
// Written files and kept copies are private to the user (0600).
class JsonFile {
public:
    // Far above the largest log the store writes (200 entries of 16 KiB output, even with
    // every character escaped); anything bigger is not ours.
    static constexpr qint64 maxFileSize = 32 * 1024 * 1024;

    explicit JsonFile(QString path);
    ~JsonFile();
    JsonFile(JsonFile &&) noexcept;
    JsonFile &operator=(JsonFile &&) noexcept;

    const QString &path() const { return m_path; }

    // The whole content, or nothing when there is no file or it cannot be read; a file that
    // exists but cannot be read is moved aside at the next write.
    std::optional<QByteArray> read();
    void markUnreadable(QByteArray content);
    // False when the bytes could not be written; the old file then stays as it was. A failure
    // is logged with its cause, once until the cause changes.
    bool write(const QByteArray &bytes);
    // The same, for content kept in parts: the file holds their concatenation.
    bool write(const QList<QByteArray> &parts);
    // The same for a file written again and again (the activity log): each write goes into the
    // previous version's file, kept beside this one as a spare, and swaps the two, so no file
    // is created or freed per write (FileSystem::RecycledFile). Aligned bytes (start and size
    // multiples of FileSystem::DirectBuffer::alignment) are written past the page cache.
    bool writeRecycled(QByteArrayView bytes);
    // Removes that spare; the next recycled write starts a new one.
    void releaseSpare();

    // Removes the temporaries a killed writer left beside the file
    // ("<name>.joltmate-XXXXXX.tmp"), and nothing else.
    void removeStaleTemporaries() const;
    // The same whole-or-nothing replacement for a file the user names (an export): only a
    // regular file, a link to one, or a new name is written, and a replaced file keeps its
    // mode. Returns the cause of a failure, which leaves whatever was there as it was.
    static std::optional<QString> replaceUserFile(const QString &path, const QByteArray &bytes);
    // Creates the folder and its parents; the folder itself is created private (0700).
    static void createFolder(const QString &folder);

private:
    std::optional<QString> writeTarget();
    bool reportOutcome(const std::optional<QString> &cause);
    bool keepUnreadableAside();
    bool keepCopyAside(const QByteArray &content);
    bool moveAside();
    void reportFailure(const QString &message);

    QString m_path;
    std::optional<QByteArray> m_unreadable;
    // Why the file could not be read, when it exists but was not read at all.
    std::optional<QString> m_unreadableCause;
    QString m_lastFailure;
    std::unique_ptr<FileSystem::RecycledFile> m_recycled;
};
