// The feed fetch a program sitting in the tray carries: Qt's network access (with its TLS,
// proxy and Kerberos libraries) lives in joltmate-network.so, loaded at the first fetch.
#include "Platform/FeedFetch.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"

#include <QLibrary>
#include <QTimer>

#include <memory>

// Defined where the fetch is linked in whole (the tests); otherwise the library has it.
extern "C" FeedFetch *joltmate_create_feed_fetch() __attribute__((weak));

namespace {

using CreateFeedFetch = FeedFetch *(*)();

class LoadedFeedFetch : public FeedFetch {
public:
    bool isRunning() const override { return m_fetch && m_fetch->isRunning(); }

    void fetch(const QUrl &url, const QString &userAgent, std::chrono::milliseconds timeout,
               qint64 maxSize) override
    {
        if (!m_fetch && !load()) {
            // Ends with finished() as every fetch does, on a later turn like a refusal.
            QTimer::singleShot(0, this, [this] {
                Q_EMIT finished({std::nullopt, m_loadFailure, false});
            });
            return;
        }
        m_fetch->fetch(url, userAgent, timeout, maxSize);
    }

private:
    bool load()
    {
        CreateFeedFetch create = joltmate_create_feed_fetch;
        QString failure;
        if (!create) {
            // Kept loaded: the fetch object is made once and lives as long as this one.
            QLibrary library(Paths::privateLibrary(QStringLiteral("joltmate-network.so")));
            create =
                reinterpret_cast<CreateFeedFetch>(library.resolve("joltmate_create_feed_fetch"));
            failure = library.errorString();
        }
        if (!create) {
            m_loadFailure =
                QStringLiteral("the network library cannot be loaded (%1)").arg(failure);
            return false;
        }
        m_fetch.reset(create());
        m_fetch->setParent(nullptr);
        connect(m_fetch.get(), &FeedFetch::finished, this, &FeedFetch::finished);
        return true;
    }

    std::unique_ptr<FeedFetch> m_fetch;
    QString m_loadFailure;
};

} // namespace

std::unique_ptr<FeedFetch> Platform::createFeedFetch()
{
    return std::make_unique<LoadedFeedFetch>();
}
