/*
 * Feeds a LogStore's entries to a list view and exports or clears them. The view is answered from
 * m_entries, the list as it was last announced; when the store signals a change, follow() compares
 * both lists by entry id and reports rows removed at the end and added at the top, or a reset.
 * clear() only passes the order to the store and touches no rows here.
 */
#include "Views/LogListModel.h"

#include "Logging/LogStore.h"

#include "Core/JsonFile.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLogsTab, "com.joltmate.LogsTab")

LogListModel::LogListModel(QObject *parent) : QAbstractListModel(parent) {}

QObject *LogListModel::store() const
{
    return m_store;
}

void LogListModel::setStore(QObject *store)
{
    // An object that is not a LogStore casts to null and detaches the model, just as null does.
    auto *logStore = qobject_cast<LogStore *>(store);
    if (logStore == m_store)
        return;
    beginResetModel();
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = logStore;
    m_entries = m_store ? m_store->entries() : QList<LogEntry>();
    if (m_store)
        connect(m_store, &LogStore::entriesChanged, this, &LogListModel::follow);
    endResetModel();
    Q_EMIT storeChanged();
    Q_EMIT countChanged();
}

void LogListModel::follow()
{
    const QList<LogEntry> now = m_store ? m_store->entries() : QList<LogEntry>();
    const qsizetype before = m_entries.size();
    // The store adds at the top and trims at the bottom: find where the rows the view has
    // went. Anything else (a list replaced whole) is a reset.
    qsizetype added = now.isEmpty() ? 0 : -1;
    if (!now.isEmpty() && m_entries.isEmpty())
        added = now.size();
    // The index at which the old top row now stands is the number of rows added: holding ids 5, 4,
    // 3 and getting 7, 6, 5, 4, it finds 5 at index 2.
    for (qsizetype i = 0; added < 0 && i < now.size(); ++i) {
        if (now[i].id == m_entries.first().id)
            added = i;
    }
    // In that example kept is 2 of 3 earlier rows, and ids 5 and 4 are compared to be sure. An
    // emptied store gives added 0 and kept 0, so all rows are removed.
    const qsizetype kept = now.size() - added;
    bool matches = added >= 0 && kept <= before;
    for (qsizetype i = 0; matches && i < kept; ++i)
        matches = now[added + i].id == m_entries[i].id;
    if (!matches) {
        beginResetModel();
        m_entries = now;
        endResetModel();
    } else {
        // Removal goes first because its row numbers are those of the old list; an insertion would
        // shift them. The list has to change between each begin and end call, or the view would
        // see a row count that does not fit the announcement.
        if (kept < before) {
            beginRemoveRows({}, int(kept), int(before - 1));
            m_entries.resize(kept);
            endRemoveRows();
        }
        if (added > 0) {
            beginInsertRows({}, 0, int(added - 1));
            m_entries = now;
            endInsertRows();
        }
        m_entries = now; // the same rows; shares the store's list again
    }
    if (m_entries.size() != before)
        Q_EMIT countChanged();
}

int LogListModel::count() const
{
    return int(m_entries.size());
}

int LogListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : count();
}

QString LogListModel::preview(const QString &output)
{
    constexpr qsizetype maxCharacters = 1500;
    qsizetype end = std::min(output.size(), maxCharacters);
    qsizetype from = 0;
    // For "a\nb\nc\nd" the newlines are at 1, 3 and 5, so from ends at 6 and the first 5
    // characters, "a\nb\nc", are returned. With fewer than three newlines before the limit, the
    // text up to the limit is returned.
    for (int line = 0; line < 3; ++line) {
        const qsizetype newline = output.indexOf(QLatin1Char('\n'), from);
        if (newline < 0 || newline >= end)
            return output.left(end);
        from = newline + 1;
    }
    return output.left(from - 1);
}

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const LogEntry &entry = m_entries.at(index.row());
    switch (role) {
    case SourceRole:
        return entry.source;
    case FilePathRole:
        return entry.filePath;
    case OutputRole:
        return entry.output;
    case OutputPreviewRole:
        return preview(entry.output);
    case IsErrorRole:
        return entry.isError;
    case TimestampRole:
        return entry.timestamp;
    default:
        return {};
    }
}

QHash<int, QByteArray> LogListModel::roleNames() const
{
    return {
        {SourceRole, "source"},       {FilePathRole, "filePath"},
        {OutputRole, "output"},       {IsErrorRole, "isError"},
        {TimestampRole, "timestamp"}, {OutputPreviewRole, "outputPreview"},
    };
}

bool LogListModel::exportTo(const QUrl &location)
{
    if (!m_store)
        return false;
    if (!location.isLocalFile()) {
        setExportFailure(tr("The log was not exported: %1 is not a local file.")
                             .arg(location.toDisplayString()));
        return false;
    }
    const QString path = location.toLocalFile();
    const QString text = LogStore::exportText(m_store->entries(), QDateTime::currentDateTime());
    // A returned cause means failure; the log and the window both get it.
    if (const auto cause = JsonFile::replaceUserFile(path, text.toUtf8())) {
        qCWarning(lcLogsTab).noquote() << "Export to" << path << "failed:" << *cause;
        setExportFailure(
            tr("The log was not exported to %1 (%2); anything already there is left as it was.")
                .arg(path, *cause));
        return false;
    }
    // Clears the message of an earlier failed attempt.
    setExportFailure({});
    return true;
}

void LogListModel::setExportFailure(const QString &failure)
{
    if (failure == m_exportFailure)
        return;
    m_exportFailure = failure;
    Q_EMIT exportFailureChanged();
}

void LogListModel::clear()
{
    if (m_store)
        m_store->clear();
}
