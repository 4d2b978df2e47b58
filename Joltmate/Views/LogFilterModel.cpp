/*
 * Narrows a log list to errors, to a search text or to both, deciding row by row in
 * filterAcceptsRow(). Each setter ignores an unchanged value; otherwise it applies the new one
 * before it emits, so receivers read the new count.
 */
#include "Views/LogFilterModel.h"

#include "Views/LogListModel.h"

LogFilterModel::LogFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &LogFilterModel::countChanged);
    // Resets and layout changes come without inserted or removed rows, so the count needs these
    // signals as well.
    connect(this, &QAbstractItemModel::modelReset, this, &LogFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &LogFilterModel::countChanged);
}

void LogFilterModel::setEntries(QAbstractItemModel *entries)
{
    if (entries == sourceModel())
        return;
    setSourceModel(entries);
    Q_EMIT entriesChanged();
    Q_EMIT countChanged();
}

void LogFilterModel::setErrorsOnly(bool errorsOnly)
{
    if (errorsOnly == m_errorsOnly)
        return;
    m_errorsOnly = errorsOnly;
    invalidateFilter();
    Q_EMIT errorsOnlyChanged();
    Q_EMIT countChanged();
}

void LogFilterModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    invalidateFilter();
    Q_EMIT searchTextChanged();
    Q_EMIT countChanged();
}

bool LogFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (m_errorsOnly && !index.data(LogListModel::IsErrorRole).toBool())
        return false;
    // Trimmed only for matching: " disk " finds "Disk full", and a text of blanks matches like an
    // empty one.
    const QString needle = m_searchText.trimmed();
    if (needle.isEmpty())
        return true;
    return index.data(LogListModel::SourceRole).toString().contains(needle, Qt::CaseInsensitive) ||
           index.data(LogListModel::OutputRole).toString().contains(needle, Qt::CaseInsensitive);
}
