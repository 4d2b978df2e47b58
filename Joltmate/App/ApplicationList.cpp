/*
 * Keeps the full list from the source in m_all and, beside it, the positions in it that match the
 * search. reload() replaces the list and setFilter() the search text, and both end in
 * applyFilter(), which rebuilds the positions. Views see the matches alone, so a view's row goes
 * through m_shown before m_all is read. Icons are drawn only when a view asks for one.
 */
#include "App/ApplicationList.h"

#include <QBuffer>
#include <QPixmap>

ApplicationList::ApplicationList(QObject *parent, Source source)
    : QAbstractListModel(parent), m_source(std::move(source))
{}

void ApplicationList::reload()
{
    beginResetModel();
    m_all = m_source ? m_source() : QList<ApplicationInfo::InstalledApplication>{};
    // The cache goes by id, so without this an application whose icon changed would keep the old
    // one.
    m_iconSources.clear();
    endResetModel();
    applyFilter();
}

void ApplicationList::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    applyFilter();
    Q_EMIT filterChanged();
}

void ApplicationList::applyFilter()
{
    beginResetModel();
    m_shown.clear();
    // Blanks around the text are dropped for matching only; filter() still returns them. Blanks
    // alone show every application.
    const QString needle = m_filter.trimmed();
    for (int i = 0; i < m_all.size(); ++i) {
        const auto &app = m_all.at(i);
        if (needle.isEmpty() || app.name.contains(needle, Qt::CaseInsensitive) ||
            app.id.contains(needle, Qt::CaseInsensitive))
            m_shown << i;
    }
    endResetModel();
    Q_EMIT countChanged();
}

QString ApplicationList::pathAt(int row) const
{
    return row >= 0 && row < m_shown.size() ? m_all.at(m_shown.at(row)).path : QString();
}

int ApplicationList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ApplicationList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const auto &app = m_all.at(m_shown.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return app.name;
    case PathRole:
        return app.path;
    case IdRole:
        return app.id;
    case IconSourceRole:
        return iconSource(m_shown.at(index.row()));
    default:
        return {};
    }
}

// The icon as an image the views can show without an image provider in every engine.
QString ApplicationList::iconSource(int row) const
{
    // Here row counts in m_all, not in the list shown: data() has already translated it.
    const auto &app = m_all.at(row);
    if (app.icon.isNull())
        return {};
    if (const auto it = m_iconSources.constFind(app.id); it != m_iconSources.cend())
        return *it;
    const QPixmap pixmap = app.icon.pixmap(48, 48);
    QString source;
    if (!pixmap.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixmap.save(&buffer, "PNG");
        source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }
    // An icon that gave no pixmap is kept as an empty string, so it is not tried again before the
    // next reload().
    m_iconSources.insert(app.id, source);
    return source;
}

QHash<int, QByteArray> ApplicationList::roleNames() const
{
    return {
        {NameRole, "name"}, {PathRole, "path"}, {IdRole, "appId"}, {IconSourceRole, "iconSource"}};
}
