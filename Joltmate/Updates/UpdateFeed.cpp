/*
 * Turns the feed's JSON into an UpdateFeed and compares dotted versions. UpdateFeed::parse() stops
 * at the first thing wrong and returns the reason as text, which FeedUpdater builds into its
 * message. It accepts a version only if Version::parse() does, so the caller can parse the
 * accepted version again.
 */
#include "Updates/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

std::variant<UpdateFeed, QString> UpdateFeed::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("not JSON: %1").arg(error.errorString());
    if (!document.isObject())
        return QStringLiteral("not a JSON object");
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString() || !Version::parse(version.toString()))
        return QStringLiteral("no version number");
    // The page is opened in the user's browser: web addresses only.
    const QUrl page(object.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    if (!page.isValid() || page.host().isEmpty() ||
        (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http")))
        return QStringLiteral("no release page address");
    const QJsonValue notes = object.value(QLatin1String("notes"));
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        return QStringLiteral("notes that are not text");
    // Trimmed as Version::parse() trims, so the text shown is the one that was checked. Missing or
    // null notes become an empty string.
    return UpdateFeed{version.toString().trimmed(), page, notes.toString()};
}

namespace Version {

std::optional<QList<quint64>> parse(const QString &text)
{
    // Empty parts are kept by split(), so "1..2", "1." and an empty text are refused below.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    QList<quint64> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        // Digits only: toULongLong would also take "+1" and " 1".
        const bool digits = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        // ok is false for a part beyond 64 bits, which is refused rather than wrapped.
        const quint64 number = part.toULongLong(&ok);
        if (!digits || !ok)
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

int compare(const QList<quint64> &a, const QList<quint64> &b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const quint64 x = i < a.size() ? a[i] : 0;
        const quint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace Version
