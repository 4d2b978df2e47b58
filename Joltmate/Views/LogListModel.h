#pragma once

#include "Logging/LogEntry.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class LogStore;

// The activity log's entries for a list view, newest first, following every change of
// the store; also the Logs tab's two commands.
class LogListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        SourceRole = Qt::UserRole + 1,
        FilePathRole,
        OutputRole,
        IsErrorRole,
        TimestampRole,
    };

    explicit LogListModel(QObject *parent = nullptr);

    QObject *store() const;
    void setStore(QObject *store);
    int count() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Writes the export text of the current entries, UTF-8, replacing the file atomically.
    // Empty when it worked, else the cause, which the Logs tab shows.
    Q_INVOKABLE QString exportTo(const QUrl &location) const;
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void storeChanged();
    void countChanged();

private:
    QPointer<LogStore> m_store;
};
