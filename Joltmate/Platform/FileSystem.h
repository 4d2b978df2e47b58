#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The file operations the settings, the trigger mapping and the activity log are written
// with: whole-or-nothing replacement and bounded reads. Failures come back as their cause,
// a readable sentence.
namespace FileSystem {

// Our temporaries are "<name>.joltmate-XXXXXX.tmp": a prefix and suffix of our own, so the
// clean-up at start never takes a file someone else put beside ours ("logs.json.backup").
extern const QString temporaryPrefix;
extern const QString temporarySuffix;

struct ReadOutcome {
    enum class Kind { missing, content, unreadable, directory } kind;
    QByteArray content;
    QString cause;
};

// Only regular files are read, and no more than maxSize of them: a FIFO would block, a
// device or a runaway file would never end.
ReadOutcome readRegularFile(const QString &path, qint64 maxSize);

// Writes a temporary beside the file, syncs it and renames it over the file, so a reader
// or a crash sees the old file or the whole new one. keepMode: an existing file keeps its
// mode and a new one gets the umask's; otherwise the result is private (0600). Returns the
// cause of a failure.
// parts: the file holds their concatenation, written without joining them first.
std::optional<QString> replaceAtomically(const QString &path, const QList<QByteArray> &parts,
                                         bool keepMode = false);

// The same replacement for a file the user names: only a regular file, a link to one, or
// a new name is written, and a replaced file keeps its mode.
std::optional<QString> replaceUserFile(const QString &path, const QByteArray &bytes);

// The path itself, not what a link points at.
bool isLink(const QString &path);
bool exists(const QString &path);

// The cause of a failure; sourceMissing tells a source that is gone from other failures.
std::optional<QString> rename(const QString &from, const QString &to,
                              bool *sourceMissing = nullptr);

} // namespace FileSystem
