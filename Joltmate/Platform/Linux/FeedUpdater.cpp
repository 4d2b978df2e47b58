/*
 * Fetches a small update feed over the network, compares its version with the running one and
 * reports the outcome through checkFinished(). start() runs the automatic checks and
 * checkForUpdates() one asked for by the user; both go through check(), which allows one request
 * at a time, held in m_reply. The reply's handlers follow redirects, limit the size and note why a
 * request was aborted. When it finishes, evaluate() turns it into a result, and finish() stores
 * the time of the check, logs and emits. The stored time decides when the next automatic check is
 * due, also across restarts.
 */
#include "Platform/Linux/FeedUpdater.h"

#include "Platform/Linux/UpdateFeed.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

Q_LOGGING_CATEGORY(lcUpdater, "com.joltmate.Updater")

namespace {

using namespace std::chrono_literals;

// A feed is a few hundred bytes; anything far larger is not one.
constexpr qint64 maxFeedSize = 64 * 1024;
// Counted from the last check that got an answer, whose time is kept in the settings.
constexpr auto checkInterval = 24h;
// How often a running program looks whether the daily check is due; a suspended laptop
// catches up within this time after waking.
constexpr auto dueCheckInterval = 1h;

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The feed decides what the user is told to install: it must come over HTTPS. Plain HTTP
// is allowed to this machine only, where tests serve it.
bool isAllowedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopback(url);
}

QString failure(const QString &reason)
{
    return QStringLiteral("Could not check for updates: %1").arg(reason);
}

} // namespace

FeedUpdater::FeedUpdater(QString feedUrl, QString currentVersion, QString settingsPath,
                         std::chrono::milliseconds timeout, QObject *parent)
    : Updater(parent), m_feedUrl(std::move(feedUrl)), m_currentVersion(std::move(currentVersion)),
      m_settings(std::make_unique<QSettings>(settingsPath, QSettings::NativeFormat)),
      m_timeout(timeout)
{
    // Two timers with different jobs: m_deadline fires once per request and ends it, while m_daily
    // repeats every hour and only starts a check when one is due.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        // Set before abort(), which emits finished() during the call; evaluate() then already sees
        // the timeout.
        m_timedOut = true;
        m_reply->abort();
    });
    m_daily.setInterval(dueCheckInterval);
    connect(&m_daily, &QTimer::timeout, this, [this] {
        if (isCheckDue())
            check(false);
    });
}

FeedUpdater::~FeedUpdater()
{
    // Disconnected before aborting, as the finished() that abort() emits would otherwise run the
    // handler on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QDateTime FeedUpdater::lastCheck() const
{
    // With no stored time this is an invalid date, which isCheckDue() takes as due.
    return m_settings->value(QLatin1String(lastCheckKey)).toDateTime();
}

bool FeedUpdater::isCheckDue(const QDateTime &now) const
{
    // After a check at 10:00 the next is due from 10:00 the following day; at 09:59 this still
    // returns false.
    const QDateTime last = lastCheck();
    // A last check in the future means the clock was set back: check rather than wait.
    return !last.isValid() || last > now ||
           last.msecsTo(now) >= std::chrono::milliseconds(checkInterval).count();
}

void FeedUpdater::start()
{
    // Without a feed address the hourly timer is never started, but checkForUpdates() still
    // answers the user with notConfigured.
    if (!isConfigured()) {
        qCInfo(lcUpdater) << "No update feed address is configured: automatic checks are off";
        return;
    }
    if (isCheckDue())
        check(false);
    m_daily.start();
}

void FeedUpdater::checkForUpdates()
{
    check(true);
}

void FeedUpdater::check(bool requestedByUser)
{
    // The early exits pass false to finish(), since no server was asked: the result is reported
    // but the stored time stays as it is. Otherwise the call returns at once and the result
    // arrives through checkFinished().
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
    if (m_reply) {
        // Once a user has asked, the flag stays true for this request, even if an automatic check
        // joins it later.
        m_replyRequestedByUser = m_replyRequestedByUser || requestedByUser;
        return;
    }
    // In strict mode a malformed address becomes invalid and is refused below, rather than being
    // repaired into some other address.
    const QUrl url(m_feedUrl, QUrl::StrictMode);
    if (!isAllowedAddress(url)) {
        finish({UpdateCheckResult::Kind::failed,
                requestedByUser,
                failure(QStringLiteral("the update feed address must be an https:// address")),
                {},
                {},
                {}},
               false);
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Every redirect is checked against the same rule as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // A compressed feed unpacks to at most its own bound, well before Qt's 10 MiB default.
    request.setDecompressedSafetyCheckThreshold(maxFeedSize);
    // Bypasses any cache, so an old copy of the feed cannot pass for the current one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Joltmate/%1").arg(m_currentVersion));
    // Traces of the previous request are cleared, or evaluate() would blame this one for an
    // earlier timeout or abort.
    m_timedOut = false;
    m_abortReason.clear();
    m_replyRequestedByUser = requestedByUser;
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    m_redirects = 0;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        // With the policy chosen above, Qt waits at each redirect until redirectAllowed() is
        // emitted. The count is used by evaluate() to recognise a redirect loop.
        ++m_redirects;
        if (isAllowedAddress(target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        // The reason is stored before abort() because the finished handler runs inside that call
        // and reads it.
        m_abortReason = QStringLiteral("the update feed redirects to an address that is not "
                                       "https://");
        reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Nothing is read from the reply until evaluate(), so bytesAvailable() is the total
        // received so far. 65536 bytes pass; one more aborts the request.
        if (reply->bytesAvailable() <= maxFeedSize)
            return;
        m_abortReason = QStringLiteral("the update feed is too large");
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // The reply is still emitting its signal here, so it may not be deleted directly.
        reply->deleteLater();
        m_deadline.stop();
        const UpdateCheckResult result = evaluate(reply);
        // Cleared before finish() emits checkFinished(), so a slot that asks for another check
        // starts a new request instead of joining this finished one.
        m_reply = nullptr;
        // Only an answer of the feed's server counts as the day's check: offline, the next
        // hourly look tries again.
        const bool reached = reply->error() == QNetworkReply::NoError ||
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // An answer such as 404 counts as the day's check, because it carries an HTTP status. A
        // timeout, a refused redirect or an oversized feed does not.
        finish(result, reached && m_abortReason.isEmpty() && !m_timedOut);
    });
    // Started once per request and not renewed on redirects, so the limit covers the whole
    // exchange.
    m_deadline.start(m_timeout);
}

UpdateCheckResult FeedUpdater::evaluate(QNetworkReply *reply) const
{
    UpdateCheckResult result;
    result.requestedByUser = m_replyRequestedByUser;
    result.kind = UpdateCheckResult::Kind::failed;
    // The order of the tests matters. A request aborted here also carries Qt's own error for a
    // cancelled operation, so the timeout and the stored reason come first to give the real cause.
    if (m_timedOut) {
        result.message = failure(QStringLiteral("the update server did not answer within %1 s")
                                     .arg(m_timeout.count() / 1000.0));
        return result;
    }
    if (!m_abortReason.isEmpty()) {
        result.message = failure(m_abortReason);
        return result;
    }
    // Qt's own text for this one says nothing a user can act on ("Decompression failed:"
    // and nothing after it).
    if (reply->errorString().startsWith(QLatin1String("Decompression failed"))) {
        result.message = failure(QStringLiteral("the update feed could not be unpacked: its "
                                                "compressed data is damaged or unpacks to far "
                                                "more than a feed holds"));
        return result;
    }
    // The status is invalid when no HTTP answer came, for example when the host was not found;
    // such replies fall through to the general error below.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt 6.4 ends a redirect loop after two turns with the status 100, which is no answer.
    const int code = status.toInt();
    // Two redirects followed by a final 302 end here, while a 404 after a redirect goes on to the
    // next test and is reported as a plain server answer.
    if (status.isValid() && m_redirects > 0 && (code < 200 || (code >= 300 && code < 400))) {
        result.message = failure(QStringLiteral("the update feed redirects in a loop or to no "
                                                "feed (after %1 redirects the server answered %2)")
                                     .arg(m_redirects)
                                     .arg(code));
        return result;
    }
    if (status.isValid() && status.toInt() != 200) {
        const QString phrase =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // The reason phrase can be empty, as HTTP/2 has none; trimmed() then removes the space
        // left after the number.
        result.message = failure(QStringLiteral("the update server answered %1 %2")
                                     .arg(status.toInt())
                                     .arg(phrase)
                                     .trimmed());
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.message = failure(reply->errorString());
        return result;
    }
    // parse() gives either an error text or a feed, so std::get below is reached only when a feed
    // is held.
    const auto parsed = UpdateFeed::parse(reply->readAll());
    if (const QString *error = std::get_if<QString>(&parsed)) {
        result.message = failure(QStringLiteral("the update feed is not valid (%1)").arg(*error));
        return result;
    }
    const UpdateFeed &feed = std::get<UpdateFeed>(parsed);
    const auto ours = Version::parse(m_currentVersion);
    const auto theirs = Version::parse(feed.version);
    // Only a strictly higher version is offered; the same or an older one in the feed ends as up
    // to date.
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
        // Stored in UTC, so a change of time zone does not shift the interval, and synced at once
        // so the time is on disk before anyone hears of the result.
        m_settings->setValue(QLatin1String(lastCheckKey), QDateTime::currentDateTimeUtc());
        m_settings->sync();
    }
    if (result.kind == UpdateCheckResult::Kind::failed)
        qCWarning(lcUpdater).noquote() << result.message;
    else
        qCInfo(lcUpdater).noquote() << result.message;
    // Emitted last, when the time is stored and m_reply is free again, so receivers may query
    // lastCheck() or start another check.
    Q_EMIT checkFinished(result);
}

std::unique_ptr<Updater> Platform::createUpdater(const QString &feedUrl)
{
    // The settings file is the application's own, so the last check's time outlives the process.
    return std::make_unique<FeedUpdater>(feedUrl, QStringLiteral(JOLTMATE_VERSION),
                                         Paths::settingsFile());
}
