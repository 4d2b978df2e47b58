#include "Platform/Linux/Windows/KWin/KWinScripts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
// One object per KWinScripts (the workspace's, a test's), each under its own number.
const QString reportPathBase = QStringLiteral("/com/joltmate/KWinReport/");
const QString reportInterface = QStringLiteral("com.joltmate.KWinReport");
// What our script is told when it is to stop asking.
const QString stopWord = QStringLiteral("stop");

// A connection of its own: the shared session connection delivers no incoming call until
// the main event loop has run once, and the answers must arrive while the main thread waits.
QDBusConnection sessionBus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("com.joltmate.kwinScripts"));
}

// The script KWin keeps: it calls next(its name, token, answer, failure) and gets (token,
// body, request) back; an empty token is the keep-alive (call again) or, with the body "stop",
// the end. Everything of ours enters it as D-Bus strings, the request as JSON that
// JavaScript reads as data: no identifier or title can change what a body does. Each body
// is compiled once and kept.
const QString serverSource = QStringLiteral(R"js((function () {
var me = %1;
var compiled = {};
function ask(token, answer, failure) {
    callDBus(me.service, me.path, me.interface, "next", me.name, token, answer, failure,
             function (next, body, request) {
        if (next === "") {
            if (body !== "stop")
                ask("", "", "");
            return;
        }
        var answered = false;
        var value = "";
        var failed = "";
        try {
            var run = compiled[body];
            if (run === undefined)
                run = compiled[body] = new Function("request", "answer", body);
            run(JSON.parse(request), function (v) {
                if (!answered) {
                    answered = true;
                    value = String(JSON.stringify(v));
                }
            });
            if (!answered)
                failed = "it gave no answer";
        } catch (e) {
            answered = false;
            failed = String(e);
        }
        ask(next, answered ? value : "", answered ? "" : failed);
    });
}
ask("", "", "");
})();
)js");

} // namespace

// Lives in KWinScripts' thread; QtDBus delivers the calls there. Holds our script's call
// until there is work for it.
class KWinReportReceiver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.joltmate.KWinReport")

public:
    explicit KWinReportReceiver(std::chrono::milliseconds keepAlive) : m_keepAlive(keepAlive) {}

    struct Answer {
        QString value;
        QString failure;
    };

    // The only connection whose calls count: KWin's, as the bus names it now.
    void setKWin(const QString &owner)
    {
        const std::lock_guard lock(m_mutex);
        m_kwin = owner;
    }
    // The only script of ours whose calls count: the one loaded last. One that should have
    // gone is told to stop.
    void setScript(const QString &name)
    {
        const std::lock_guard lock(m_mutex);
        m_script = name;
    }

    // Whether a call of our script in `owner` is held, waiting the time it takes our
    // script to call again after a keep-alive, or up to `timeout` for a first call.
    bool waitForCall(const QString &owner, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        const auto held = [&] {
            return m_call && m_call->service() == owner &&
                   !m_callAge.hasExpired(KWinScripts::callLifetime.count());
        };
        if (m_keepAliveSent && timeout.count() == 0)
            timeout = std::chrono::milliseconds(1000);
        m_changed.wait_for(lock, timeout, held);
        return held();
    }

    // Answers the held call with work; false when none is held.
    bool hand(const QString &token, const QString &body, const QString &request)
    {
        QDBusMessage reply;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_call)
                return false;
            reply = m_call->createReply(QVariantList{token, body, request});
            m_call.reset();
            m_token = token;
            m_answer.reset();
            ++m_generation;
        }
        return sessionBus().send(reply);
    }

    std::optional<Answer> wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [this] { return m_answer.has_value(); });
        std::optional<Answer> answer = std::move(m_answer);
        m_answer.reset();
        m_token.clear();
        return answer;
    }

    // Tells a held call to stop asking, and forgets it.
    void stop()
    {
        QDBusMessage reply;
        {
            const std::lock_guard lock(m_mutex);
            if (m_call)
                reply = m_call->createReply(QVariantList{QString(), stopWord, QString()});
            m_call.reset();
            m_token.clear();
            m_keepAliveSent = false;
            ++m_generation;
        }
        if (reply.type() == QDBusMessage::ReplyMessage)
            sessionBus().send(reply);
    }

public Q_SLOTS:
    void next(const QString &script, const QString &token, const QString &answer,
              const QString &failure)
    {
        if (!calledFromDBus())
            return;
        std::unique_lock lock(m_mutex);
        // Anyone on the bus can call us: only KWin, and an answer only with the token of
        // the run in flight.
        if (message().service() != m_kwin) {
            lock.unlock();
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not KWin"));
            return;
        }
        if (script != m_script) {
            lock.unlock();
            setDelayedReply(true);
            sendReply(message(), stopWord);
            return;
        }
        setDelayedReply(true);
        if (!m_token.isEmpty() && token == m_token) {
            m_answer = Answer{answer, failure};
            m_token.clear();
        }
        // A call held from a KWin that has gone answers nothing; the newest is the one.
        m_call = message();
        m_callAge.start();
        m_keepAliveSent = false;
        const quint64 generation = ++m_generation;
        m_changed.notify_all();
        lock.unlock();
        QTimer::singleShot(m_keepAlive, this, [this, generation] {
            QDBusMessage reply;
            {
                const std::lock_guard lock(m_mutex);
                if (m_generation != generation || !m_call)
                    return;
                reply = m_call->createReply(QVariantList{QString(), QString(), QString()});
                m_call.reset();
                m_keepAliveSent = true;
            }
            sessionBus().send(reply);
        });
    }

private:
    static void sendReply(const QDBusMessage &call, const QString &body)
    {
        sessionBus().send(call.createReply(QVariantList{QString(), body, QString()}));
    }

    const std::chrono::milliseconds m_keepAlive;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_kwin;
    QString m_script;
    std::optional<QDBusMessage> m_call;
    QElapsedTimer m_callAge;
    bool m_keepAliveSent = false;
    quint64 m_generation = 0;
    QString m_token;
    std::optional<Answer> m_answer;
};

bool KWinScripts::isPresent(QString *error)
{
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected()) {
        *error = QStringLiteral("no session bus: %1").arg(bus.lastError().message());
        return false;
    }
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kwinService);
    if (!registered.isValid() || !registered.value()) {
        *error = QStringLiteral("%1 is not on the session bus").arg(kwinService);
        return false;
    }
    return true;
}

std::shared_ptr<KWinScripts> KWinScripts::connect(QString *error,
                                                  std::chrono::milliseconds keepAlive)
{
    if (!isPresent(error))
        return nullptr;
    QDBusConnection bus = sessionBus();
    std::shared_ptr<KWinScripts> scripts(new KWinScripts);
    if (!scripts->m_folder.isValid()) {
        *error =
            QStringLiteral("no folder for KWin scripts: %1").arg(scripts->m_folder.errorString());
        return nullptr;
    }
    scripts->m_receiver = new KWinReportReceiver(keepAlive);
    scripts->m_receiver->moveToThread(&scripts->m_thread);
    QObject::connect(&scripts->m_thread, &QThread::finished, scripts->m_receiver,
                     &QObject::deleteLater);
    scripts->m_thread.setObjectName(QStringLiteral("com.joltmate.kwinReports"));
    scripts->m_thread.start();
    static std::atomic<int> instances{0};
    scripts->m_reportPath = reportPathBase + QString::number(++instances);
    if (!bus.registerObject(scripts->m_reportPath, scripts->m_receiver,
                            QDBusConnection::ExportAllSlots)) {
        *error = QStringLiteral("cannot offer %1 on the session bus").arg(scripts->m_reportPath);
        return nullptr;
    }
    scripts->m_ownName = bus.baseService();
    return scripts;
}

KWinScripts::~KWinScripts()
{
    // Waited for, briefly, unless KWin hung lately: the program may end right after this,
    // and a script of ours left in KWin would stay there until KWin restarts.
    const bool hung =
        m_sinceTimeout.isValid() && !m_sinceTimeout.hasExpired(quietAfterTimeout.count());
    unloadServer(hung ? std::chrono::milliseconds(0) : std::chrono::milliseconds(500));
    if (!m_reportPath.isEmpty())
        sessionBus().unregisterObject(m_reportPath);
    m_thread.quit();
    m_thread.wait();
}

bool KWinScripts::loadServer(const QString &owner, QString *error, bool *timedOut)
{
    // KWin refuses a name already loaded: every KWinScripts of this process has its own.
    const QString name = QStringLiteral("joltmate-%1-%2-%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(m_reportPath.section(QLatin1Char('/'), -1))
                             .arg(++m_serial);
    const QJsonObject me{{QStringLiteral("name"), name},
                         {QStringLiteral("service"), m_ownName},
                         {QStringLiteral("path"), m_reportPath},
                         {QStringLiteral("interface"), reportInterface}};
    const QString path = m_folder.filePath(name + QStringLiteral(".js"));
    QFile file(path);
    const QByteArray source =
        serverSource.arg(QString::fromUtf8(QJsonDocument(me).toJson(QJsonDocument::Compact)))
            .toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source) < 0 ||
        !file.flush()) {
        *error =
            QStringLiteral("cannot write the KWin script %1: %2").arg(path, file.errorString());
        return false;
    }
    file.close();

    ++m_loads;
    m_receiver->setScript(name);
    QDBusConnection bus = sessionBus();
    QDBusMessage load = QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"),
                                                       QStringLiteral("org.kde.kwin.Scripting"),
                                                       QStringLiteral("loadScript"));
    load << path << name;
    const QDBusReply<int> id = bus.call(load, QDBus::Block, int(answerTimeout.count()));
    *timedOut = id.error().type() == QDBusError::NoReply;
    if (!id.isValid() || id.value() < 0) {
        *error = id.isValid()
                     ? QStringLiteral("KWin did not load the script")
                     : QStringLiteral("KWin did not load the script: %1").arg(id.error().message());
        QFile::remove(path);
        return false;
    }
    m_loadedName = name;
    m_loadedOwner = owner;
    // start() runs the scripts loaded and not yet running: this one. The script's own
    // object path (/<id>) is not used, as KWin gives an unloaded script's id to the next
    // and drops the old object only later.
    const QDBusMessage start = QDBusMessage::createMethodCall(
        kwinService, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
        QStringLiteral("start"));
    const QDBusMessage started = bus.call(start, QDBus::Block, int(answerTimeout.count()));
    if (started.type() == QDBusMessage::ErrorMessage) {
        *timedOut = started.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply");
        *error = QStringLiteral("KWin did not run the script: %1").arg(started.errorMessage());
        return false;
    }
    if (!m_receiver->waitForCall(owner, answerTimeout)) {
        *error = QStringLiteral("the KWin script did not answer within %1 ms")
                     .arg(qint64(answerTimeout.count()));
        *timedOut = true;
        return false;
    }
    return true;
}

void KWinScripts::unloadServer(std::chrono::milliseconds wait)
{
    if (m_receiver)
        m_receiver->stop();
    if (m_loadedName.isEmpty())
        return;
    QDBusMessage unload = QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"),
                                                         QStringLiteral("org.kde.kwin.Scripting"),
                                                         QStringLiteral("unloadScript"));
    unload << m_loadedName;
    // Else not waited for: the bus keeps our messages in order, so KWin unloads this one
    // before it loads the next.
    if (wait.count() > 0)
        sessionBus().call(unload, QDBus::Block, int(wait.count()));
    else
        sessionBus().send(unload);
    QFile::remove(m_folder.filePath(m_loadedName + QStringLiteral(".js")));
    m_loadedName.clear();
}

std::optional<QJsonDocument> KWinScripts::run(const QString &body, const QJsonObject &request,
                                              QString *error)
{
    if (m_sinceTimeout.isValid() && !m_sinceTimeout.hasExpired(quietAfterTimeout.count())) {
        *error =
            QStringLiteral("KWin left a script unanswered %1 ms ago").arg(m_sinceTimeout.elapsed());
        return std::nullopt;
    }
    QDBusConnection bus = sessionBus();
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(kwinService);
    if (!owner.isValid()) {
        *error = QStringLiteral("%1 is not on the session bus").arg(kwinService);
        return std::nullopt;
    }
    m_receiver->setKWin(owner.value());
    ++m_roundTrips;
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
    const QString requestJson =
        QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));

    bool timedOut = false;
    std::optional<KWinReportReceiver::Answer> answer;
    // Our script in this KWin holds a call: the work goes out as its answer. Else (KWin
    // restarted, the script went quiet, none loaded yet) a new one is loaded.
    bool handed = !m_loadedName.isEmpty() &&
                  m_receiver->waitForCall(owner.value(), std::chrono::milliseconds(0)) &&
                  m_receiver->hand(token, body, requestJson);
    if (!handed) {
        // A KWin that went took our script with it.
        if (owner.value() != m_loadedOwner)
            m_loadedName.clear();
        unloadServer();
        if (loadServer(owner.value(), error, &timedOut)) {
            handed = m_receiver->hand(token, body, requestJson);
            if (!handed)
                *error = QStringLiteral("the KWin script stopped asking for work");
        }
    }
    if (handed && !(answer = m_receiver->wait(answerTimeout))) {
        *error = QStringLiteral("the KWin script did not answer within %1 ms")
                     .arg(qint64(answerTimeout.count()));
        timedOut = true;
    }
    if (timedOut) {
        m_sinceTimeout.start();
        unloadServer();
    } else {
        m_sinceTimeout.invalidate();
    }
    if (!answer)
        return std::nullopt;
    if (!answer->failure.isEmpty()) {
        *error = QStringLiteral("the KWin script failed: %1").arg(answer->failure);
        return std::nullopt;
    }
    QJsonParseError parse{};
    QJsonDocument json = QJsonDocument::fromJson(answer->value.toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error =
            QStringLiteral("the KWin script's answer is not JSON: %1").arg(parse.errorString());
        return std::nullopt;
    }
    return json;
}

#include "KWinScripts.moc"
