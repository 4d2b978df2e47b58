#pragma once

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

class KWinReportReceiver;

// Runs short scripts inside KWin over the session bus (org.kde.KWin /Scripting). Loading a
// KWin script costs KWin a script engine of its own and a file read on its thread pool, so
// one script of ours is loaded once and kept: it asks us for work by calling a D-Bus method
// of ours, which we answer only when there is some (or, as a keep-alive, before the call
// would time out), runs the body it gets and calls again with the answer. The answer is
// taken in a thread of its own, so the main thread waits without running its event loop: a
// panic run never interleaves with anything else. Only KWin's own connection may ask or
// answer. A KWin that restarted, or a script that went quiet, gets a new one.
class KWinScripts {
public:
    // How long one run may take, from loading the script where needed to its answer.
    static constexpr std::chrono::milliseconds answerTimeout{2000};
    // After a run went unanswered, runs fail at once for this long: a hung KWin must not
    // hold the main thread for every window of a panic run.
    static constexpr std::chrono::milliseconds quietAfterTimeout{10000};
    // KWin gives up on a call after 25 s: our script's call is answered before that, and
    // it calls again at once. A call held longer than callLifetime is taken for lost.
    static constexpr std::chrono::milliseconds defaultKeepAlive{20000};
    static constexpr std::chrono::milliseconds callLifetime{24000};

    // Nullptr with *error set when there is no session bus or KWin is not on it. A shorter
    // keep-alive is for tests.
    static std::shared_ptr<KWinScripts>
    connect(QString *error, std::chrono::milliseconds keepAlive = defaultKeepAlive);
    // Whether KWin owns its name on the session bus; *error says why not.
    static bool isPresent(QString *error);
    ~KWinScripts();
    KWinScripts(const KWinScripts &) = delete;
    KWinScripts &operator=(const KWinScripts &) = delete;

    // Runs `body`, a script that sees `request` (this object, as JSON) and calls
    // answer(value) before it ends; returns that value, or nullopt with *error set.
    std::optional<QJsonDocument> run(const QString &body, const QJsonObject &request,
                                     QString *error);

    // Runs handed to KWin, and how many of them had to load our script first.
    int roundTrips() const { return m_roundTrips; }
    int scriptsLoaded() const { return m_loads; }
    // Our script's name in KWin; empty while none is loaded.
    QString scriptName() const { return m_loadedName; }

private:
    KWinScripts() = default;
    // Loads our script into the KWin that owns the name now and waits for its first call.
    bool loadServer(const QString &owner, QString *error, bool *timedOut);
    void unloadServer(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    QThread m_thread;
    KWinReportReceiver *m_receiver = nullptr;
    QTemporaryDir m_folder;
    QString m_ownName;
    QString m_reportPath;
    QString m_loadedName;  // our script's name in KWin while it is loaded
    QString m_loadedOwner; // and the connection of the KWin it was loaded into
    quint64 m_serial = 0;
    int m_roundTrips = 0;
    int m_loads = 0;
    QElapsedTimer m_sinceTimeout;
};
