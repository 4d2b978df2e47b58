#include "Logging/LogFileWriter.h"

#include <pthread.h>

namespace {

// "[", the entries separated by ",", "]": the pieces share the entries' bytes.
QList<QByteArray> arrayPieces(const QList<QByteArray> &encoded)
{
    static const QByteArray open = QByteArrayLiteral("[");
    static const QByteArray comma = QByteArrayLiteral(",");
    static const QByteArray close = QByteArrayLiteral("]");
    QList<QByteArray> pieces;
    pieces.reserve(encoded.size() * 2 + 1);
    pieces.append(open);
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (i > 0)
            pieces.append(comma);
        pieces.append(encoded[i]);
    }
    pieces.append(close);
    return pieces;
}

} // namespace

LogFileWriter::LogFileWriter(JsonFile file, std::chrono::milliseconds delay)
    : m_file(std::move(file)), m_delay(delay)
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
        if (!m_pending)
            m_pendingSince = std::chrono::steady_clock::now();
        m_pending = std::move(encodedEntries);
    }
    m_wake.notify_one();
}

void LogFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    ++m_flushing;
    m_wake.notify_one();
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
    --m_flushing;
}

quint64 LogFileWriter::completedWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_completedWrites;
}

void LogFileWriter::run()
{
    pthread_setname_np(pthread_self(), "joltmate-log");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            break; // stopping, and nothing left to write
        // Let the rest of a burst arrive; counted from its first change, so a steady stream
        // is still written once per delay.
        m_wake.wait_until(lock, m_pendingSince + m_delay,
                          [this] { return m_stopping || m_flushing > 0; });
        const QList<QByteArray> encoded = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        m_file.write(arrayPieces(encoded));
        lock.lock();
        m_writing = false;
        ++m_completedWrites;
        if (!m_pending)
            m_idle.notify_all();
    }
    m_idle.notify_all();
}
