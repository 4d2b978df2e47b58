#include "Logging/LogStore.h"

#include "Platform/Paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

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
    static LogStore *store = new LogStore(Paths::applicationSupportDirectory());
    return *store;
}

LogStore::LogStore(const QString &folder, QObject *parent)
    : QObject(parent), m_file(QDir(folder).filePath(QStringLiteral("logs.json")))
{
    QDir().mkpath(folder);
    const auto bytes = m_file.read();
    if (!bytes)
        return;
    if (auto entries = decodeEntries(*bytes))
        m_entries = std::move(*entries); // not trimmed until the next append
    else
        m_file.markUnreadable(*bytes);
}

void LogStore::append(const LogEntry &entry)
{
    m_entries.prepend(entry);
    if (m_entries.size() > maxEntries)
        m_entries.resize(maxEntries);
    save();
    Q_EMIT entriesChanged();
}

void LogStore::clear()
{
    m_entries.clear();
    save();
    Q_EMIT entriesChanged();
}

void LogStore::save()
{
    QJsonArray array;
    for (const LogEntry &entry : std::as_const(m_entries))
        array.append(entry.toJson());
    m_file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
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
