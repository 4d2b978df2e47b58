#pragma once

#include "Platform/ApplicationInfo.h"

#include <QAbstractListModel>
#include <QHash>

#include <functional>

// The installed applications the Open App card offers, narrowed by a search over their
// names and ids. Read on the first reload(), not at start: listing walks every data folder.
class ApplicationList : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, PathRole, IdRole, IconSourceRole };
    Q_ENUM(Role)

    using Source = std::function<QList<ApplicationInfo::InstalledApplication>()>;
    explicit ApplicationList(QObject *parent, Source source);

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);

    // Reads the installed applications again.
    Q_INVOKABLE void reload();
    // The desktop file shown in row; "" outside the list.
    Q_INVOKABLE QString pathAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void filterChanged();
    void countChanged();

private:
    void applyFilter();
    QString iconSource(int row) const;

    Source m_source;
    QList<ApplicationInfo::InstalledApplication> m_all;
    QList<int> m_shown; // rows of m_all that match the filter
    QString m_filter;
    mutable QHash<QString, QString> m_iconSources; // by id, drawn once
};
