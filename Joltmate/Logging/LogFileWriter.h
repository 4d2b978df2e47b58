#pragma once

#include "Core/JsonFile.h"

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Writes logs.json on a thread of its own, so an append never waits for the disk. Lists
// that arrive while a write runs are coalesced: only the newest one is written next. A
// crash loses at most what arrived during the last write.
class LogFileWriter {
public:
    explicit LogFileWriter(JsonFile file);
    // Writes what is still pending, then stops.
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter &) = delete;
    LogFileWriter &operator=(const LogFileWriter &) = delete;

    // The entries' JSON, newest first; joined into the file's array on the writer's thread.
    void schedule(QList<QByteArray> encodedEntries);
    // Returns once everything scheduled so far is written, or has failed.
    void flush();

private:
    void run();

    JsonFile m_file; // used only on the writer's thread once it runs
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QList<QByteArray>> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
