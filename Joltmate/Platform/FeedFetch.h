#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// What one fetch of the update feed brought.
struct FeedFetchResult {
    // The body of a successful answer.
    std::optional<QByteArray> content;
    // Why there is none, as a clause ("the update server answered 404 Not Found").
    QString failure;
    // The feed's server answered, even with an error: the day's check counts as done.
    bool reachedServer = false;
};

// Fetches the update feed over HTTPS (plain HTTP only to this machine, for tests), every
// redirect held to the same rule. One fetch at a time.
class FeedFetch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isRunning() const = 0;
    // Ends with finished(), also when the address is refused before anything is sent.
    virtual void fetch(const QUrl &url, const QString &userAgent, std::chrono::milliseconds timeout,
                       qint64 maxSize) = 0;

Q_SIGNALS:
    void finished(const FeedFetchResult &result);
};
