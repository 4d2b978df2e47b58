#include "Logging/LogEntry.h"

#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

namespace ReferenceDate {

namespace {
constexpr qint64 referenceUnixMSecs = 978307200000; // 2001-01-01T00:00:00Z
}

double secondsSinceReference(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch() - referenceUnixMSecs) / 1000.0;
}

QDateTime fromSecondsSinceReference(double seconds)
{
    const auto msecs = qint64(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(referenceUnixMSecs + msecs, Qt::UTC);
}

} // namespace ReferenceDate

LogEntry LogEntry::make(QString source, QString filePath, QString output, bool isError)
{
    return LogEntry{QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                    std::move(source),   std::move(filePath),
                    std::move(output),   isError};
}

QJsonObject LogEntry::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("timestamp"), ReferenceDate::secondsSinceReference(timestamp)},
        {QStringLiteral("source"), source},
        {QStringLiteral("filePath"), filePath},
        {QStringLiteral("output"), output},
        {QStringLiteral("isError"), isError},
    };
}

std::optional<LogEntry> LogEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue timestamp = o.value(QLatin1String("timestamp"));
    const QJsonValue source = o.value(QLatin1String("source"));
    const QJsonValue filePath = o.value(QLatin1String("filePath"));
    const QJsonValue output = o.value(QLatin1String("output"));
    const QJsonValue isError = o.value(QLatin1String("isError"));
    if (!id.isString() || !timestamp.isDouble() || !source.isString() || !filePath.isString() ||
        !output.isString() || !isError.isBool())
        return std::nullopt;
    const QString idText = id.toString();
    const QUuid uuid = QUuid::fromString(idText);
    if (idText.size() != 36 || uuid.isNull())
        return std::nullopt;
    if (!std::isfinite(timestamp.toDouble()))
        return std::nullopt;
    return LogEntry{uuid,
                    ReferenceDate::fromSecondsSinceReference(timestamp.toDouble()),
                    source.toString(),
                    filePath.toString(),
                    output.toString(),
                    isError.toBool()};
}
