/*
 * Downloads the update feed over HTTP or HTTPS and reports the outcome through finished(). fetch()
 * checks the address, sends a GET and connects handlers for redirects, size and completion. The
 * deadline timer and those handlers do not report a failure themselves: they note its cause in a
 * member and abort the reply. That leads to the reply's own finished handler, where evaluate()
 * turns the noted cause or the server's answer into one result. The causes are reset at the start
 * of each request, since one object can serve several.
 */
#include "Platform/Linux/Updates/HttpFeedFetch.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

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

} // namespace

HttpFeedFetch::HttpFeedFetch(QObject *parent) : FeedFetch(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        // Set before abort(), which makes the reply emit finished(): evaluate() must already see
        // the flag then.
        m_timedOut = true;
        m_reply->abort();
    });
}

HttpFeedFetch::~HttpFeedFetch()
{
    if (m_reply) {
        // Disconnected first, or abort() would run the finished handler and emit from an object
        // that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void HttpFeedFetch::fetch(const QUrl &url, const QString &userAgent,
                          std::chrono::milliseconds timeout, qint64 maxSize)
{
    if (!isAllowedAddress(url)) {
        // Emitted inside the call, so a receiver has to be connected before it calls fetch().
        Q_EMIT finished({std::nullopt,
                         QStringLiteral("the update feed address must be an https:// address"),
                         false});
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Every redirect is checked against the same rule as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // A compressed feed unpacks to at most its own bound, well before Qt's 10 MiB default.
    request.setDecompressedSafetyCheckThreshold(maxSize);
    // Bypasses a cached copy, which could hide a newer feed.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    m_timeout = timeout;
    m_timedOut = false;
    m_abortReason.clear();
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    m_redirects = 0;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        ++m_redirects;
        if (isAllowedAddress(target)) {
            // Under the user-verified policy the reply follows the redirect only once this signal
            // is emitted.
            Q_EMIT reply->redirectAllowed();
            return;
        }
        m_abortReason = QStringLiteral("the update feed redirects to an address that is not "
                                       "https://");
        reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, maxSize] {
        // Nothing is read from the reply before it finishes, so the bytes available are all those
        // received so far. With a maxSize of 1000, 1000 bytes pass and 1001 end the fetch.
        if (reply->bytesAvailable() <= maxSize)
            return;
        m_abortReason = QStringLiteral("the update feed is too large");
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // The reply is still emitting its signal here, so it may only be deleted later.
        reply->deleteLater();
        m_deadline.stop();
        FeedFetchResult result = evaluate(reply);
        // Cleared before our own signal: in a receiver isRunning() is already false, and the next
        // fetch may start there.
        m_reply = nullptr;
        // Only an answer of the feed's server counts: offline, the next look tries again.
        const bool reached = reply->error() == QNetworkReply::NoError ||
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // A 404 sets an error but also carries a status, so it counts as reached; a failed name
        // lookup has neither status nor success. A fetch we ended ourselves does not count, even
        // if headers had arrived.
        result.reachedServer = reached && m_abortReason.isEmpty() && !m_timedOut;
        Q_EMIT finished(result);
    });
    // Covers the whole fetch, redirects included; arriving data does not restart it.
    m_deadline.start(timeout);
}

// The order of the checks matters. Causes noted by our own handlers come first, because after an
// abort the reply itself only knows that it was cancelled. The content is filled in on the last
// path alone, so every earlier return carries a failure instead.
FeedFetchResult HttpFeedFetch::evaluate(QNetworkReply *reply) const
{
    FeedFetchResult result;
    if (m_timedOut) {
        // Dividing by 1000.0 keeps fractions: 2500 ms reads as 2.5 s.
        result.failure = QStringLiteral("the update server did not answer within %1 s")
                             .arg(m_timeout.count() / 1000.0);
        return result;
    }
    if (!m_abortReason.isEmpty()) {
        result.failure = m_abortReason;
        return result;
    }
    // Qt's own text for this one says nothing a user can act on ("Decompression failed:"
    // and nothing after it).
    if (reply->errorString().startsWith(QLatin1String("Decompression failed"))) {
        result.failure = QStringLiteral("the update feed could not be unpacked: its compressed "
                                        "data is damaged or unpacks to far more than a feed "
                                        "holds");
        return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt 6.4 ends a redirect loop after two turns with the status 100, which is no answer.
    const int code = status.toInt();
    // After a redirect, a final 302 or 100 ends here, while a 404 goes on to the next check and is
    // reported as a plain answer.
    if (status.isValid() && m_redirects > 0 && (code < 200 || (code >= 300 && code < 400))) {
        result.failure = QStringLiteral("the update feed redirects in a loop or to no feed "
                                        "(after %1 redirects the server answered %2)")
                             .arg(m_redirects)
                             .arg(code);
        return result;
    }
    // Without any HTTP answer the status is invalid, and the network error below explains the
    // failure. Other success codes such as 204 are refused too.
    if (status.isValid() && status.toInt() != 200) {
        const QString phrase =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // The reason phrase can be empty, as with HTTP/2; trimming removes the space left behind.
        result.failure = QStringLiteral("the update server answered %1 %2")
                             .arg(status.toInt())
                             .arg(phrase)
                             .trimmed();
        return result;
    }
    // Also reached with status 200 when the connection breaks during the body: a partial feed must
    // not pass as content.
    if (reply->error() != QNetworkReply::NoError) {
        result.failure = reply->errorString();
        return result;
    }
    result.content = reply->readAll();
    return result;
}

// C linkage keeps the name unmangled, so that LoadedFeedFetch can resolve it in the library. The
// object has no parent and belongs to the caller.
extern "C" Q_DECL_EXPORT FeedFetch *joltmate_create_feed_fetch()
{
    return new HttpFeedFetch;
}
