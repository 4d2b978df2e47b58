#pragma once

#include "Core/JsonFile.h"
#include "Logging/LogEntry.h"

#include <QList>
#include <QObject>

// The activity log: newest first, at most 200 after an append, mirrored to logs.json
// after every change.
class LogStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<LogEntry> entries READ entries NOTIFY entriesChanged)

public:
    static constexpr qsizetype maxEntries = 200;

    // The process-wide store, created (and its file read) at first use.
    static LogStore &shared();

    // A store over logs.json in the given folder (tests and benchmarks use their own).
    explicit LogStore(const QString &folder, QObject *parent = nullptr);

    const QList<LogEntry> &entries() const { return m_entries; }
    QString fileURL() const { return m_file.path(); }

    void append(const LogEntry &entry);
    void clear();

    // The export text: header, then every entry newest first.
    static QString exportText(const QList<LogEntry> &entries, const QDateTime &exportTime);

Q_SIGNALS:
    void entriesChanged();

private:
    void save();

    QList<LogEntry> m_entries;
    // Each entry's JSON, in the same order: a save then costs one concatenation instead of
    // encoding all 200 entries again.
    QList<QByteArray> m_encoded;
    JsonFile m_file;
};
