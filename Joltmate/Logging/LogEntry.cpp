/*
 * Creates log entries and turns them into JSON and back. toJson stores the time through
 * secondsSinceReference and fromJson reverses that with fromSecondsSinceReference. An entry that
 * fails a check on the way in is refused whole, as nullopt.
 */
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
    // Subtracts in whole milliseconds and divides in floating point, which keeps the fraction:
    // 978307201500 gives 1.5. Times before 2001 come out negative.
    return double(time.toMSecsSinceEpoch() - referenceUnixMSecs) / 1000.0;
}

QDateTime fromSecondsSinceReference(double seconds)
{
    // Beyond what a date holds the conversion would overflow: give an invalid date instead.
    const double unixMSecs = seconds * 1000.0 + double(referenceUnixMSecs);
    constexpr double limit = 9.0e18; // inside qint64, with room for the rounding
    // Must come before llround, which has no defined result for a value outside its range. 1e16
    // seconds, for example, is about 1e19 milliseconds and gives an invalid date.
    if (!std::isfinite(unixMSecs) || std::abs(unixMSecs) > limit)
        return {};
    // Rounds to nearest because the product can land just below the millisecond that was saved,
    // and truncating would then lose one.
    return QDateTime::fromMSecsSinceEpoch(std::llround(unixMSecs), Qt::UTC);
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
    // A missing key reads as an undefined value, so it fails its type test just as a wrong type
    // does.
    if (!id.isString() || !timestamp.isDouble() || !source.isString() || !filePath.isString() ||
        !output.isString() || !isError.isBool())
        return std::nullopt;
    const QString idText = id.toString();
    const QUuid uuid = QUuid::fromString(idText);
    // fromString gives the nil UUID for text that is no UUID, but the nil UUID is valid too.
    static const QString nil = QUuid().toString(QUuid::WithoutBraces);
    // 36 characters fit 32 hex digits and four hyphens; the 38-character form with braces, which
    // fromString accepts, is turned away.
    if (idText.size() != 36 || (uuid.isNull() && idText != nil))
        return std::nullopt;
    const QDateTime time = ReferenceDate::fromSecondsSinceReference(timestamp.toDouble());
    if (!time.isValid())
        return std::nullopt;
    return LogEntry{
        uuid, time, source.toString(), filePath.toString(), output.toString(), isError.toBool()};
}
