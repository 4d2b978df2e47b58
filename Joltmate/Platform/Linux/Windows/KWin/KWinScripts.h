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

// Runs short KWin scripts over the session bus (org.kde.KWin /Scripting) and waits for the
// answer each script sends back by calling a D-Bus object of ours. The answer is taken in a
// thread of its own, so the main thread waits without running its event loop: a panic run
// never interleaves with anything else. Only KWin's own connection may answer.
class KWinScripts {
public:
    // How long one script may take from loading to its answer; KWin needs a few ms.
    static constexpr std::chrono::milliseconds answerTimeout{2000};
    // After a script went unanswered, runs fail at once for this long: a hung KWin must
    // not hold the main thread for every window of a panic run.
    static constexpr std::chrono::milliseconds quietAfterTimeout{10000};

    // Nullptr with *error set when there is no session bus or KWin is not on it.
    static std::shared_ptr<KWinScripts> connect(QString *error);
    // Whether KWin owns its name on the session bus; *error says why not.
    static bool isPresent(QString *error);
    ~KWinScripts();
    KWinScripts(const KWinScripts &) = delete;
    KWinScripts &operator=(const KWinScripts &) = delete;

    // Runs `body`, a script that sees `request` (this object, as JSON) and ends by calling
    // answer(value); returns that value, or nullopt with *error set.
    std::optional<QJsonDocument> run(const QString &body, const QJsonObject &request,
                                     QString *error);

    int roundTrips() const { return m_roundTrips; }

private:
    KWinScripts() = default;

    QThread m_thread;
    KWinReportReceiver *m_receiver = nullptr;
    QTemporaryDir m_folder;
    QString m_ownName;
    QString m_reportPath;
    quint64 m_serial = 0;
    int m_roundTrips = 0;
    QElapsedTimer m_sinceTimeout;
};
