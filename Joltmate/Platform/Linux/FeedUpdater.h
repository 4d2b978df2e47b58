#pragma once

#include "Platform/Updater.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

// Fetches the update feed over HTTPS (plain HTTP only to this machine, for tests) and
// compares its version with ours.
class FeedUpdater : public Updater {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};
    static constexpr const char *lastCheckKey = "lastUpdateCheck";

    // An empty feedUrl leaves the updater unconfigured; the last check time is kept in the
    // settings file at settingsPath.
    FeedUpdater(QString feedUrl, QString currentVersion, QString settingsPath,
                std::chrono::milliseconds timeout = defaultTimeout, QObject *parent = nullptr);
    ~FeedUpdater() override;

    bool isConfigured() const override { return !m_feedUrl.isEmpty(); }
    void start() override;
    void checkForUpdates() override;

    // Invalid before the first check that reached the feed.
    QDateTime lastCheck() const;
    bool isCheckDue(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

private:
    void check(bool requestedByUser);
    void finish(UpdateCheckResult result, bool reachedFeed);
    UpdateCheckResult evaluate(QNetworkReply *reply) const;

    QString m_feedUrl;
    QString m_currentVersion;
    std::unique_ptr<QSettings> m_settings;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_replyRequestedByUser = false;
    bool m_timedOut = false;
    QString m_abortReason;
    int m_redirects = 0;
    QTimer m_deadline;
    QTimer m_daily;
};
