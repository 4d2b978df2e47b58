#pragma once

#include "Core/JsonFile.h"
#include "Platform/FileSystem.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The file's bytes, kept between writes and laid out so that the usual change (newer entries in
// front, the oldest cut off the end) costs only the entries that changed: the array sits at the
// top of the buffer with room below it for newer entries, and every byte around it is a space,
// which JSON allows. A large log is then written whole from a window aligned for direct writes
// (up to 4 KiB of spaces before and after the array); a small one exactly as the array.
class LogImage {
public:
    // Logs at least this large are written past the page cache.
    static constexpr qsizetype directMinimum = 256 * 1024;
    static constexpr qsizetype sizeQuantum = 64 * 1024;

    // Brings the image to the entries (their JSON, newest first) and returns the file's bytes,
    // valid until the next update.
    QByteArrayView update(const QList<QByteArray> &entries);
    // How many times the image was laid out from scratch (the rest followed a change).
    quint64 layouts() const { return m_layouts; }

private:
    bool follow(const QList<QByteArray> &entries);
    void layOut(const QList<QByteArray> &entries);

    std::unique_ptr<FileSystem::DirectBuffer> m_buffer;
    QList<QByteArray> m_entries; // what the image holds, sharing the store's bytes
    QList<qsizetype> m_starts;   // where each entry starts in the buffer
    qsizetype m_open = 0;        // the '['
    qsizetype m_close = 0;       // the ']'
    quint64 m_layouts = 0;
};

// Writes logs.json on a thread of its own, so an append never waits for the disk. A burst of
// changes is written once: the first change after a write waits `delay` for the rest, and only
// the newest list is written then (with one sync of the file and one of its folder). Flushing,
// and stopping, write at once. A crash loses at most what changed since the last completed
// write: the delay and the write.
class LogFileWriter {
public:
    static constexpr std::chrono::milliseconds defaultDelay{1000};

    explicit LogFileWriter(JsonFile file, std::chrono::milliseconds delay = defaultDelay);
    // Writes what is still pending, then stops.
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter &) = delete;
    LogFileWriter &operator=(const LogFileWriter &) = delete;

    // The entries' JSON, newest first; written as the file's array on the writer's thread,
    // where only the entries the image does not hold yet are copied into it.
    void schedule(QList<QByteArray> encodedEntries);
    // Writes what is pending without waiting out the delay; returns once everything
    // scheduled so far is written, or has failed.
    void flush();
    // The same, then removes the spare the writes keep beside the file, as Joltmate quits; a
    // later change is still written (and makes a new spare).
    void finish();
    // How many writes of the file have been made (or failed) so far.
    quint64 completedWrites() const;

private:
    void run();

    void waitForIdle(std::unique_lock<std::mutex> &lock);

    JsonFile m_file;  // used only on the writer's thread once it runs
    LogImage m_image; // the same
    const std::chrono::milliseconds m_delay;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QList<QByteArray>> m_pending;
    std::chrono::steady_clock::time_point m_pendingSince;
    int m_flushing = 0; // callers of flush() waiting: the delay is skipped for them
    quint64 m_completedWrites = 0;
    bool m_writing = false;
    bool m_releasing = false; // finish(): the spare is to go once nothing is pending
    bool m_stopping = false;
    std::thread m_thread;
};
