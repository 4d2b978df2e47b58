#include "Logging/LogStore.h"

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

std::optional<QList<LogEntry>> decodeEntries(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<LogEntry> entries;
    entries.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto entry = LogEntry::fromJson(element);
        if (!entry)
            return std::nullopt;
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
        std::atexit([] { LogStore::shared().flush(); });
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
            m_entries = std::move(*entries); // not trimmed until the next append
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
                &LogStore::flush);
}

LogStore::~LogStore() = default; // the writer writes what is pending before it stops

void LogStore::append(const LogEntry &entry)
{
    m_entries.prepend(entry);
    m_encoded.prepend(encodeEntry(entry));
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
    save();
    Q_EMIT entriesChanged();
}

void LogStore::flush()
{
    m_writer->flush();
}

void LogStore::save()
{
    // Shares the encoded entries with the writer's thread: no copy here.
    m_writer->schedule(m_encoded);
}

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
