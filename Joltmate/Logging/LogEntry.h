#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

struct LogEntry {
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QDateTime timestamp MEMBER timestamp CONSTANT)
    Q_PROPERTY(QString source MEMBER source CONSTANT)
    Q_PROPERTY(QString filePath MEMBER filePath CONSTANT)
    Q_PROPERTY(QString output MEMBER output CONSTANT)
    Q_PROPERTY(bool isError MEMBER isError CONSTANT)

public:
    QUuid id;
    QDateTime timestamp;
    QString source;
    QString filePath;
    QString output;
    bool isError = false;

    friend bool operator==(const LogEntry &, const LogEntry &) = default;

    // A new random id and the current time.
    static LogEntry make(QString source, QString filePath, QString output, bool isError);

    QJsonObject toJson() const;
    // Every key is required with its JSON type; the id is read in either case.
    static std::optional<LogEntry> fromJson(const QJsonValue &value);
};
Q_DECLARE_METATYPE(LogEntry)

// Timestamps are stored as seconds since 2001-01-01 00:00:00 UTC, with fraction.
namespace ReferenceDate {
double secondsSinceReference(const QDateTime &time);
// An invalid date when the seconds lie beyond what a date can hold.
QDateTime fromSecondsSinceReference(double seconds);
} // namespace ReferenceDate
