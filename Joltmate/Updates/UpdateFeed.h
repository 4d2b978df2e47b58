#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// The update feed: a small JSON object naming the latest version and its release page,
//   {"version": "1.2.0", "url": "https://joltmate.example/releases/1.2.0", "notes": "..."}
// with "notes" optional.
struct UpdateFeed {
    QString version;
    QUrl releasePage;
    QString notes;

    // The feed, or why it is not one.
    static std::variant<UpdateFeed, QString> parse(const QByteArray &json);
};

// Dotted numbers compared part by part as numbers (1.10 is newer than 1.9, 1.0 equals 1).
namespace Version {

// Absent unless every part is a decimal number.
std::optional<QList<quint64>> parse(const QString &text);
// Negative, zero or positive as a is older than, equal to or newer than b.
int compare(const QList<quint64> &a, const QList<quint64> &b);

} // namespace Version
