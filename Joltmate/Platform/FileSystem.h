#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QByteArrayView>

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

// Memory for bytes written straight to the disk, past the page cache: aligned as direct writes
// need, and on huge pages when it is large, so pinning it for a write costs a few pages, not
// one per 4 KiB. Its content is left as the kernel gives it (zeros).
class DirectBuffer {
public:
    static constexpr qsizetype alignment = 4096;

    // At least `size` bytes; throws std::bad_alloc when there is no memory.
    explicit DirectBuffer(qsizetype size);
    ~DirectBuffer();
    DirectBuffer(const DirectBuffer &) = delete;
    DirectBuffer &operator=(const DirectBuffer &) = delete;

    char *data() const { return m_data; }
    qsizetype size() const { return m_size; }

private:
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

// A file replaced again and again, as the activity log is. Each version is written into the
// file that held the version before last, kept beside the file as a spare (one of our
// temporaries), synced, and swapped with the file in one rename; the folder is synced. As with
// replaceAtomically(), a reader, a crash or a power cut sees the old file or the whole new one,
// and the file itself is never written in place; but no file is created and none freed per
// write. The spare is reused only while it is ours alone: with another link to it, or anyone
// holding it open (a reader that opened the file before it was swapped out), a new temporary
// is written instead. Bytes whose start and size are multiples of DirectBuffer::alignment are
// written past the page cache where the file system allows it.
class RecycledFile {
public:
    explicit RecycledFile(QString path);
    // Removes the spare.
    ~RecycledFile();
    RecycledFile(const RecycledFile &) = delete;
    RecycledFile &operator=(const RecycledFile &) = delete;

    const QString &path() const { return m_path; }
    // The file becomes the bytes; the cause of a failure, which leaves the file as it was.
    std::optional<QString> replace(QByteArrayView bytes);
    // Removes the spare now; the next write starts a new one.
    void releaseSpare();

private:
    int openSpare(qint64 &size);

    QString m_path;
    QByteArray m_target;
    QByteArray m_spare; // the spare's name, while there is one
    quint64 m_spareDevice = 0;
    quint64 m_spareInode = 0;
    bool m_leases = true; // false once the file system refuses leases: no reuse then
    bool m_direct = true; // false once the file system refuses direct writes
};

} // namespace FileSystem
