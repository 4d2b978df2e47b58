/*
 * Decides when to ask for the update feed and turns the answer into one result for listeners. The
 * look at start, the hourly timer and a user's request all meet in check(), which starts a fetch;
 * the fetch's finished signal then leads through fetched() and evaluate() to finish(), which
 * stores the time, logs and emits checkFinished. What passes from the first half to the second is
 * m_fetchRequestedByUser, which works because one fetch runs at a time. Automatic checks need
 * start(); a requested one does not.
 */
#include "Updates/FeedUpdater.h"

#include "Platform/FeedFetch.h"
#include "Platform/Paths.h"
#include "Updates/UpdateFeed.h"

#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcUpdater, "com.joltmate.Updater")

namespace {

using namespace std::chrono_literals;

// A feed is a few hundred bytes; anything far larger is not one.
constexpr qint64 maxFeedSize = 64 * 1024;
// Measured from the time stored in the settings, so it holds across restarts: started 3 hours
// after the last check, the program still has 21 to wait.
constexpr auto checkInterval = 24h;
// How often a running program looks whether the daily check is due; a suspended laptop
// catches up within this time after waking.
constexpr auto dueCheckInterval = 1h;

QString failure(const QString &reason)
{
    return QStringLiteral("Could not check for updates: %1").arg(reason);
}

} // namespace

FeedUpdater::FeedUpdater(QString feedUrl, QString currentVersion, QString settingsPath,
                         std::unique_ptr<FeedFetch> fetch, std::chrono::milliseconds timeout,
                         QObject *parent)
    : Updater(parent), m_feedUrl(std::move(feedUrl)), m_currentVersion(std::move(currentVersion)),
      m_settings(std::make_unique<QSettings>(settingsPath, QSettings::NativeFormat)),
      m_fetch(std::move(fetch)), m_timeout(timeout)
{
    // Connected once here rather than in check(), where every fetch would add another connection
    // and one answer would be handled several times.
    connect(m_fetch.get(), &FeedFetch::finished, this, &FeedUpdater::fetched);
    // Only the interval is set; start() sets the timer going, so without a feed address it does
    // not tick.
    m_daily.setInterval(dueCheckInterval);
    connect(&m_daily, &QTimer::timeout, this, [this] {
        if (isCheckDue())
            check(false);
    });
}

// Defined here because the header only forward-declares QSettings and FeedFetch, and the unique
// pointers need the complete types to delete them.
FeedUpdater::~FeedUpdater() = default;

std::unique_ptr<FeedUpdater> FeedUpdater::create(const QString &feedUrl,
                                                 std::unique_ptr<FeedFetch> fetch)
{
    return std::make_unique<FeedUpdater>(feedUrl, QStringLiteral(JOLTMATE_VERSION),
                                         Paths::settingsFile(), std::move(fetch));
}

QDateTime FeedUpdater::lastCheck() const
{
    return m_settings->value(QLatin1String(lastCheckKey)).toDateTime();
}

// No stored time counts as due. With a last check at 10:00 on Monday, 09:59 on Tuesday is
// 86,340,000 ms later and not due; at 10:00 the 86,400,000 ms are reached.
bool FeedUpdater::isCheckDue(const QDateTime &now) const
{
    const QDateTime last = lastCheck();
    // A last check in the future means the clock was set back: check rather than wait.
    return !last.isValid() || last > now ||
           last.msecsTo(now) >= std::chrono::milliseconds(checkInterval).count();
}

void FeedUpdater::start()
{
    if (!isConfigured()) {
        qCInfo(lcUpdater) << "No update feed address is configured: automatic checks are off";
        return;
    }
    if (isCheckDue())
        check(false);
    // The first tick comes a full hour from now, which is why the check above is made directly.
    m_daily.start();
}

void FeedUpdater::checkForUpdates()
{
    check(true);
}

void FeedUpdater::check(bool requestedByUser)
{
    if (!isConfigured()) {
        finish({UpdateCheckResult::Kind::notConfigured,
                requestedByUser,
                QStringLiteral("Joltmate cannot check for updates: no update feed address is "
                               "configured."),
                {},
                {},
                {}},
               false);
        return;
    }
    // One check at a time; asking while an automatic one runs shows that one's result.
    if (m_fetch->isRunning()) {
        // Or-ed, so an automatic look cannot take back a user's request. The flag is read when the
        // fetch ends, so a request made halfway still marks the result as asked for.
        m_fetchRequestedByUser = m_fetchRequestedByUser || requestedByUser;
        return;
    }
    m_fetchRequestedByUser = requestedByUser;
    m_fetch->fetch(QUrl(m_feedUrl, QUrl::StrictMode),
                   QStringLiteral("Joltmate/%1").arg(m_currentVersion), m_timeout, maxFeedSize);
}

void FeedUpdater::fetched(const FeedFetchResult &fetch)
{
    // Only an answer of the feed's server counts as the day's check: offline, the next
    // hourly look tries again.
    finish(evaluate(fetch), fetch.reachedServer);
}

UpdateCheckResult FeedUpdater::evaluate(const FeedFetchResult &fetch) const
{
    UpdateCheckResult result;
    result.requestedByUser = m_fetchRequestedByUser;
    // Failure is the starting point: both early returns below only add their message.
    result.kind = UpdateCheckResult::Kind::failed;
    if (!fetch.content) {
        result.message = failure(fetch.failure);
        return result;
    }
    const auto parsed = UpdateFeed::parse(*fetch.content);
    if (const QString *error = std::get_if<QString>(&parsed)) {
        result.message = failure(QStringLiteral("the update feed is not valid (%1)").arg(*error));
        return result;
    }
    const UpdateFeed &feed = std::get<UpdateFeed>(parsed);
    const auto ours = Version::parse(m_currentVersion);
    const auto theirs = Version::parse(feed.version);
    // Strictly greater: a feed with the same or an older version ends as up to date, and so does
    // 1.2.0 against our 1.2.
    if (ours && theirs && Version::compare(*theirs, *ours) > 0) {
        result.kind = UpdateCheckResult::Kind::newerVersion;
        result.message = QStringLiteral("Joltmate %1 is available").arg(feed.version);
        result.version = feed.version;
        result.releasePage = feed.releasePage;
        result.notes = feed.notes;
        return result;
    }
    result.kind = UpdateCheckResult::Kind::upToDate;
    result.message = QStringLiteral("Joltmate is up to date");
    return result;
}

void FeedUpdater::finish(UpdateCheckResult result, bool reachedFeed)
{
    if (reachedFeed) {
        // Stored in UTC, like the default time isCheckDue() compares with. sync() writes it out at
        // once, so a program that ends abruptly does not forget the check.
        m_settings->setValue(QLatin1String(lastCheckKey), QDateTime::currentDateTimeUtc());
        m_settings->sync();
    }
    if (result.kind == UpdateCheckResult::Kind::failed)
        qCWarning(lcUpdater).noquote() << result.message;
    else
        qCInfo(lcUpdater).noquote() << result.message;
    // Emitted last, so a receiver that asks for lastCheck() already gets the new time.
    Q_EMIT checkFinished(result);
}
