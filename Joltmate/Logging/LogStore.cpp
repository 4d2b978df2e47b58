#include "Logging/LogStore.h"

#include "Core/TruncatedText.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdlib>

namespace {

QByteArray encodeEntry(const LogEntry &entry)
{
    return QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The byte ranges of the first `limit` elements of a top-level JSON array, found by a scan
// that follows strings and nesting only; the rest of the array is checked for its shape
// (strings closed, brackets balanced, nothing after the array) but not decoded, so a
// 25 MB hand-made log costs a scan, not 200,000 decoded entries. Empty when the bytes are
// not an array of that shape.
std::optional<QList<QByteArrayView>> firstElements(QByteArrayView bytes, qsizetype limit)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    const auto skipSpace = [&] {
        while (i < n && isSpace(bytes[i]))
            ++i;
    };
    skipSpace();
    if (i == n || bytes[i] != '[')
        return std::nullopt;
    ++i;
    QList<QByteArrayView> elements;
    skipSpace();
    bool closed = i < n && bytes[i] == ']';
    if (closed)
        ++i;
    while (!closed) {
        skipSpace();
        const qsizetype start = i;
        int depth = 0;
        bool inString = false;
        for (; i < n; ++i) {
            const char c = bytes[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        if (i >= n || inString)
            return std::nullopt; // the array never ends
        const QByteArrayView element = bytes.sliced(start, i - start).trimmed();
        if (element.isEmpty() || bytes[i] == '}')
            return std::nullopt;
        if (elements.size() < limit)
            elements.append(element);
        closed = bytes[i] == ']';
        ++i;
    }
    skipSpace();
    if (i != n)
        return std::nullopt;
    return elements;
}

// The newest maxEntries of the file, each decoded in full; entries beyond them are never
// shown and would go at the next append, so they are not decoded. Each text is bounded as
// the program's own entries are, so one huge hand-made entry is not kept and rewritten.
std::optional<QList<LogEntry>> decodeEntries(const QByteArray &bytes)
{
    const auto elements = firstElements(bytes, LogStore::maxEntries);
    if (!elements)
        return std::nullopt;
    QList<LogEntry> entries;
    entries.reserve(elements->size());
    for (const QByteArrayView element : *elements) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(element.toByteArray(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        auto entry = LogEntry::fromJson(document.object());
        if (!entry)
            return std::nullopt;
        entry->output = TruncatedText::bounded(entry->output, LogStore::maxOutputBytes);
        entry->source = TruncatedText::bounded(entry->source, LogStore::maxLabelBytes);
        entry->filePath = TruncatedText::bounded(entry->filePath, LogStore::maxLabelBytes);
        entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace

LogStore &LogStore::shared()
{
    // Never destroyed: actions may still append while the process winds down. Whatever
    // ends the process through exit() still finds the log written.
    static LogStore *store = [] {
        auto *created = new LogStore(Paths::applicationSupportDirectory());
        std::atexit([] { LogStore::shared().finish(); });
        return created;
    }();
    return *store;
}

LogStore::LogStore(const QString &folder, QObject *parent, std::chrono::milliseconds writeDelay)
    : QObject(parent), m_fileURL(QDir(folder).filePath(QStringLiteral("logs.json")))
{
    JsonFile::createFolder(folder);
    JsonFile file(m_fileURL);
    file.removeStaleTemporaries();
    if (const auto bytes = file.read()) {
        if (auto entries = decodeEntries(*bytes)) {
            m_entries = std::move(*entries);
            m_encoded.reserve(m_entries.size());
            for (const LogEntry &entry : std::as_const(m_entries))
                m_encoded.append(encodeEntry(entry));
        } else {
            file.markUnreadable(*bytes);
        }
    }
    m_writer = std::make_unique<LogFileWriter>(std::move(file), writeDelay);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &LogStore::finish);
}

LogStore::~LogStore() = default; // the writer writes what is pending before it stops

void LogStore::append(const LogEntry &entry)
{
    m_entries.prepend(entry);
    // QList is implicitly shared: if the writer still holds the last list, this detaches first and
    // leaves the writer's bytes unchanged.
    m_encoded.prepend(encodeEntry(entry));
    // Both lists are cut to the same length so their indexes keep matching. New entries go in
    // front, so the oldest ones fall off the end.
    if (m_entries.size() > maxEntries) {
        m_entries.resize(maxEntries);
        m_encoded.resize(maxEntries);
    }
    save();
    Q_EMIT entriesChanged();
}

void LogStore::clear()
{
    m_entries.clear();
    m_encoded.clear();
    // Schedules an empty list, which the writer joins to [], so the old entries leave the file
    // too.
    save();
    Q_EMIT entriesChanged();
}

void LogStore::flush()
{
    m_writer->flush();
}

void LogStore::finish()
{
    m_writer->finish();
}

void LogStore::save()
{
    // Shares the encoded entries with the writer's thread: no copy here.
    m_writer->schedule(m_encoded);
}

// Keeps the order of the list it is given and shows times in the local zone, though make stamps
// entries in UTC. An entry with an empty filePath gets no File line.
QString LogStore::exportText(const QList<LogEntry> &entries, const QDateTime &exportTime)
{
    const auto format = [](const QDateTime &t) {
        return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    QString text;
    text += QStringLiteral("Joltmate Logs\n");
    text += QStringLiteral("Exported: ") + format(exportTime) + QLatin1Char('\n');
    text += QString(60, QLatin1Char('=')) + QStringLiteral("\n\n");
    for (const LogEntry &entry : entries) {
        text += format(entry.timestamp) + QLatin1Char(' ') +
                (entry.isError ? QStringLiteral("[ERROR]") : QStringLiteral("[OK]")) +
                QLatin1Char(' ') + entry.source + QLatin1Char('\n');
        if (!entry.filePath.isEmpty())
            text += QStringLiteral("File: ") + entry.filePath + QLatin1Char('\n');
        text += entry.output + QLatin1Char('\n');
        text += QString(40, QLatin1Char('-')) + QLatin1Char('\n');
    }
    return text;
}
