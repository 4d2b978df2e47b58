#pragma once

#include "Core/JsonFile.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Writes logs.json on a thread of its own, so an append never waits for the disk. A burst of
// changes is written once: the first change after a write waits `delay` for the rest, and only
// the newest list is written then (with one fsync). Flushing, and stopping, write at once. A
// crash loses at most what changed since the last completed write: the delay and the write.
class LogFileWriter {
public:
    static constexpr std::chrono::milliseconds defaultDelay{1000};

    explicit LogFileWriter(JsonFile file, std::chrono::milliseconds delay = defaultDelay);
    // Writes what is still pending, then stops.
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter &) = delete;
    LogFileWriter &operator=(const LogFileWriter &) = delete;

    // The entries' JSON, newest first; written as the file's array on the writer's thread,
    // piece by piece, so no entry is encoded or copied again.
    void schedule(QList<QByteArray> encodedEntries);
    // Writes what is pending without waiting out the delay; returns once everything
    // scheduled so far is written, or has failed.
    void flush();
    // How many writes of the file have been made (or failed) so far.
    quint64 completedWrites() const;

private:
    void run();

    JsonFile m_file; // used only on the writer's thread once it runs
    const std::chrono::milliseconds m_delay;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QList<QByteArray>> m_pending;
    std::chrono::steady_clock::time_point m_pendingSince;
    int m_flushing = 0; // callers of flush() waiting: the delay is skipped for them
    quint64 m_completedWrites = 0;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
