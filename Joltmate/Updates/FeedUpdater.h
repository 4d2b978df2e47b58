#pragma once

#include "Platform/Updater.h"

#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <memory>

class FeedFetch;
class QSettings;
struct FeedFetchResult;

// Checks the update feed at start and then at most once a day, or when asked, and compares
// its version with ours; the platform's FeedFetch brings the feed.
class FeedUpdater : public Updater {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};
    static constexpr const char *lastCheckKey = "lastUpdateCheck";

    // An empty feedUrl leaves the updater unconfigured; the last check time is kept in the
    // settings file at settingsPath.
    FeedUpdater(QString feedUrl, QString currentVersion, QString settingsPath,
                std::unique_ptr<FeedFetch> fetch,
                std::chrono::milliseconds timeout = defaultTimeout, QObject *parent = nullptr);
    ~FeedUpdater() override;
    // This installation's: our version, the settings file's last check.
    static std::unique_ptr<FeedUpdater> create(const QString &feedUrl,
                                               std::unique_ptr<FeedFetch> fetch);

    bool isConfigured() const override { return !m_feedUrl.isEmpty(); }
    void start() override;
    void checkForUpdates() override;

    // Invalid before the first check that reached the feed.
    QDateTime lastCheck() const;
    bool isCheckDue(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

private:
    void check(bool requestedByUser);
    void fetched(const FeedFetchResult &fetch);
    void finish(UpdateCheckResult result, bool reachedFeed);
    UpdateCheckResult evaluate(const FeedFetchResult &fetch) const;

    QString m_feedUrl;
    QString m_currentVersion;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<FeedFetch> m_fetch;
    std::chrono::milliseconds m_timeout;
    bool m_fetchRequestedByUser = false;
    QTimer m_daily;
};
