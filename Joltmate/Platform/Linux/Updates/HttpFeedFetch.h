/*
 * Declares the network fetch of the update feed, whose members hold the state of the current
 * request between fetch() and finished().
 */
#pragma once

#include "Platform/FeedFetch.h"

#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// The feed fetched with Qt's network access (its TLS and proxy settings).
class HttpFeedFetch : public FeedFetch {
    Q_OBJECT

public:
    explicit HttpFeedFetch(QObject *parent = nullptr);
    ~HttpFeedFetch() override;

    bool isRunning() const override { return !m_reply.isNull(); }
    void fetch(const QUrl &url, const QString &userAgent, std::chrono::milliseconds timeout,
               qint64 maxSize) override;

private:
    FeedFetchResult evaluate(QNetworkReply *reply) const;

    QNetworkAccessManager *m_network = nullptr;
    // Null when no request runs, and also once the reply is deleted, so isRunning() needs no flag
    // of its own.
    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_timeout{0};
    bool m_timedOut = false;
    // Empty unless a handler ended the request because of a redirect or the size.
    QString m_abortReason;
    int m_redirects = 0;
    QTimer m_deadline;
};
