#pragma once

#include "Logging/LogEntry.h"
#include "Logging/LogFileWriter.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <memory>

// The activity log: newest first, at most 200 after an append, mirrored to logs.json. The
// list changes at once; the file is written on a thread of its own, once per burst of
// changes (at most `writeDelay` after the first), and is flushed when the application quits
// and when the store is destroyed.
class LogStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<LogEntry> entries READ entries NOTIFY entriesChanged)

public:
    static constexpr qsizetype maxEntries = 200;
    // UTF-8 bytes of an entry's text kept from a file, as the script actions bound theirs
    // (the rest gives way to a truncation note); a source or path gets a path's bound.
    static constexpr qsizetype maxOutputBytes = 16 * 1024;
    static constexpr qsizetype maxLabelBytes = 4096;

    // The process-wide store, created (and its file read) at first use.
    static LogStore &shared();

    // A store over logs.json in the given folder (tests and benchmarks use their own).
    explicit LogStore(const QString &folder, QObject *parent = nullptr,
                      std::chrono::milliseconds writeDelay = LogFileWriter::defaultDelay);
    ~LogStore() override;

    const QList<LogEntry> &entries() const { return m_entries; }
    QString fileURL() const { return m_fileURL; }

    void append(const LogEntry &entry);
    void clear();
    // Blocks until every change so far is in logs.json (or its write has failed); for exit
    // paths and for readers of the file.
    void flush();
    // The same as the application ends: also removes the spare the writes keep beside
    // logs.json (one of its temporaries); a later change is still written.
    void finish();
    // How many times logs.json has been written (or a write failed) so far.
    quint64 completedWrites() const { return m_writer->completedWrites(); }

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
    QString m_fileURL;
    std::unique_ptr<LogFileWriter> m_writer;
};
