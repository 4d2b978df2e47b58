#include "Views/LogListModel.h"

#include "Logging/LogStore.h"

#include "Core/JsonFile.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLogsTab, "com.joltmate.LogsTab")

LogListModel::LogListModel(QObject *parent) : QAbstractListModel(parent) {}

QObject *LogListModel::store() const
{
    return m_store;
}

void LogListModel::setStore(QObject *store)
{
    auto *logStore = qobject_cast<LogStore *>(store);
    if (logStore == m_store)
        return;
    beginResetModel();
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = logStore;
    if (m_store) {
        // At most 200 short rows: a reset is cheaper than working out the difference.
        connect(m_store, &LogStore::entriesChanged, this, [this] {
            beginResetModel();
            endResetModel();
            Q_EMIT countChanged();
        });
    }
    endResetModel();
    Q_EMIT storeChanged();
    Q_EMIT countChanged();
}

int LogListModel::count() const
{
    return m_store ? int(m_store->entries().size()) : 0;
}

int LogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
    if (!m_store || !index.isValid() || index.row() >= count())
        return {};
    const LogEntry &entry = m_store->entries().at(index.row());
    switch (role) {
    case SourceRole:
        return entry.source;
    case FilePathRole:
        return entry.filePath;
    case OutputRole:
        return entry.output;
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
        {SourceRole, "source"},   {FilePathRole, "filePath"},   {OutputRole, "output"},
        {IsErrorRole, "isError"}, {TimestampRole, "timestamp"},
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
    if (const auto cause = JsonFile::replaceUserFile(path, text.toUtf8())) {
        qCWarning(lcLogsTab).noquote() << "Export to" << path << "failed:" << *cause;
        setExportFailure(
            tr("The log was not exported to %1 (%2); anything already there is left as it was.")
                .arg(path, *cause));
        return false;
    }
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
