#pragma once

#include "Logging/LogEntry.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class LogStore;

// The activity log's entries for a list view, newest first, following every change of
// the store with the rows inserted at the top and removed at the bottom (a reset would make
// the view lay out every visible row again); also the Logs tab's two commands.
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
        OutputPreviewRole,
    };

    // What a row shows of an output: its first three lines, and no more than a wide row's
    // three lines can hold, so a 16 KiB output is not laid out for three lines of it.
    static QString preview(const QString &output);

    explicit LogListModel(QObject *parent = nullptr);

    QObject *store() const;
    void setStore(QObject *store);
    int count() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Writes the export text of the current entries, UTF-8, replacing the file atomically.
    // A failed write is silent for the user; the result says whether it worked.
    Q_INVOKABLE bool exportTo(const QUrl &location) const;
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void storeChanged();
    void countChanged();

private:
    void follow();

    QPointer<LogStore> m_store;
    // The entries as the view last heard of them (shared with the store's list).
    QList<LogEntry> m_entries;
};
