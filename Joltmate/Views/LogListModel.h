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
    // Why the last export failed, for the window to show; empty after a successful one.
    Q_PROPERTY(QString exportFailure READ exportFailure NOTIFY exportFailureChanged)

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
    QString exportFailure() const { return m_exportFailure; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Writes the export text of the current entries, UTF-8, replacing the file as a whole
    // or not at all. The result says whether it worked; exportFailure says why not.
    Q_INVOKABLE bool exportTo(const QUrl &location);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void storeChanged();
    void countChanged();
    void exportFailureChanged();

private:
    void follow();
    void setExportFailure(const QString &failure);

    QPointer<LogStore> m_store;
    // The entries as the view last heard of them (shared with the store's list).
    QList<LogEntry> m_entries;
    QString m_exportFailure;
};
