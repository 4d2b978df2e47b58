#include "Logging/LogFileWriter.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace {

qsizetype roundDown(qsizetype n, qsizetype to)
{
    return n / to * to;
}

qsizetype roundUp(qsizetype n, qsizetype to)
{
    return (n + to - 1) / to * to;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // The image shares the bytes it holds, so they cannot have been freed and reused.
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

QByteArrayView LogImage::update(const QList<QByteArray> &entries)
{
    if (!follow(entries))
        layOut(entries);
    const qsizetype end = m_close + 1;
    if (end - m_open < directMinimum)
        return QByteArrayView(m_buffer->data() + m_open, end - m_open);
    // The length in steps of sizeQuantum (spaces after the array), so the file's size, and with
    // it the metadata a sync must write, changes only now and then.
    const qsizetype start = roundDown(m_open, FileSystem::DirectBuffer::alignment);
    const qsizetype length = std::min(roundUp(end - start, sizeQuantum), m_buffer->size() - start);
    return QByteArrayView(m_buffer->data() + start,
                          roundDown(length, FileSystem::DirectBuffer::alignment));
}

// The new list is the held one with newer entries in front and the oldest cut off: write those
// into the image, in place. False for any other change.
bool LogImage::follow(const QList<QByteArray> &entries)
{
    if (!m_buffer || m_entries.isEmpty() || entries.isEmpty())
        return false;
    qsizetype added = 0; // newer entries in front
    while (added < entries.size() && !sameBytes(entries[added], m_entries[0]))
        ++added;
    const qsizetype kept = entries.size() - added;
    if (kept == 0 || kept > m_entries.size())
        return false;
    for (qsizetype i = 1; i < kept; ++i) {
        if (!sameBytes(entries[added + i], m_entries[i]))
            return false;
    }
    qsizetype room = 0; // each newer entry and the comma after it
    for (qsizetype i = 0; i < added; ++i)
        room += entries[i].size() + 1;
    if (room > m_open)
        return false; // no room left in front: laid out again, with new room
    char *const bytes = m_buffer->data();
    if (kept < m_entries.size()) {
        // The array now ends after the last kept entry; spaces over the rest.
        const qsizetype close = m_starts[kept - 1] + m_entries[kept - 1].size();
        bytes[close] = ']';
        std::memset(bytes + close + 1, ' ', size_t(m_close - close));
        m_close = close;
        m_starts.resize(kept);
    }
    const qsizetype open = m_open - room;
    qsizetype at = open;
    QList<qsizetype> starts;
    starts.reserve(entries.size());
    for (qsizetype i = 0; i < added; ++i) {
        bytes[at++] = i == 0 ? '[' : ',';
        starts.append(at);
        std::memcpy(bytes + at, entries[i].constData(), size_t(entries[i].size()));
        at += entries[i].size();
    }
    if (added > 0) {
        bytes[m_open] = ','; // the old '[', now after the newer entries
        starts.append(m_starts);
        m_starts = std::move(starts);
        m_open = open;
    }
    m_entries = entries;
    return true;
}

void LogImage::layOut(const QList<QByteArray> &entries)
{
    qsizetype content = 2; // "[]"
    for (const QByteArray &entry : entries)
        content += entry.size() + 1;
    if (!entries.isEmpty())
        --content; // no comma after the last
    // Room in front for at least an eighth more (the buffer's rounding, to 2 MiB for a large
    // one, adds the rest), so laying out again is rare against the appends that follow; a
    // buffer far larger than needed (after a clear) is let go. 200 entries of 16 KiB: 4 MiB,
    // room for about 45 more.
    const qsizetype wanted = content + std::max<qsizetype>(content / 8, 4096) + sizeQuantum;
    if (!m_buffer || m_buffer->size() < wanted || m_buffer->size() > 4 * wanted)
        m_buffer = std::make_unique<FileSystem::DirectBuffer>(wanted);
    char *const bytes = m_buffer->data();
    std::memset(bytes, ' ', size_t(m_buffer->size()));
    m_open = m_buffer->size() - sizeQuantum - content;
    qsizetype at = m_open;
    bytes[at++] = '[';
    m_starts.clear();
    m_starts.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            bytes[at++] = ',';
        m_starts.append(at);
        std::memcpy(bytes + at, entries[i].constData(), size_t(entries[i].size()));
        at += entries[i].size();
    }
    bytes[at] = ']';
    m_close = at;
    m_entries = entries;
    ++m_layouts;
}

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
    waitForIdle(lock);
}

void LogFileWriter::finish()
{
    std::unique_lock lock(m_mutex);
    m_releasing = true;
    waitForIdle(lock);
}

void LogFileWriter::waitForIdle(std::unique_lock<std::mutex> &lock)
{
    ++m_flushing;
    m_wake.notify_one();
    m_idle.wait(lock, [this] { return !m_pending && !m_writing && !m_releasing; });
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
        m_wake.wait(lock, [this] { return m_pending || m_releasing || m_stopping; });
        if (!m_pending && m_releasing) {
            lock.unlock();
            m_file.releaseSpare();
            lock.lock();
            m_releasing = false;
            m_idle.notify_all();
            continue;
        }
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
        m_file.writeRecycled(m_image.update(encoded));
        lock.lock();
        m_writing = false;
        ++m_completedWrites;
        if (!m_pending)
            m_idle.notify_all();
    }
    m_idle.notify_all();
}
