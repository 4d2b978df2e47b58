/*
 * Hands lists of encoded entries to a background thread, which joins each into one JSON array and
 * writes it. schedule replaces the pending list, run takes it and writes with the mutex released,
 * and flush waits until nothing is pending or being written.
 */
#include "Logging/LogFileWriter.h"

#include <pthread.h>

namespace {

QByteArray joinArray(const QList<QByteArray> &encoded)
{
    // Two brackets plus one comma per element, a byte more than a non-empty list needs: elements
    // of 3 and 4 bytes reserve 11 and fill 10.
    qsizetype size = 2;
    for (const QByteArray &element : encoded)
        size += element.size() + 1;
    QByteArray bytes;
    bytes.reserve(size);
    bytes += '[';
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (i > 0)
            bytes += ',';
        bytes += encoded[i];
    }
    bytes += ']';
    return bytes;
}

} // namespace

LogFileWriter::LogFileWriter(JsonFile file) : m_file(std::move(file))
{
    m_thread = std::thread([this] { run(); });
}

LogFileWriter::~LogFileWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void LogFileWriter::schedule(QList<QByteArray> encodedEntries)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(encodedEntries);
    }
    m_wake.notify_one();
}

void LogFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

void LogFileWriter::run()
{
    pthread_setname_np(pthread_self(), "joltmate-log");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            break; // stopping, and nothing left to write
        const QList<QByteArray> encoded = std::move(*m_pending);
        m_pending.reset();
        // Set before unlocking: m_pending is already empty, so without this flag flush would
        // return in the middle of the write.
        m_writing = true;
        lock.unlock();
        m_file.write(joinArray(encoded));
        lock.lock();
        m_writing = false;
        if (!m_pending)
            m_idle.notify_all();
    }
    m_idle.notify_all();
}
