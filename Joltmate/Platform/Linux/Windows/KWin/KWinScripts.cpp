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

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
// One object per KWinScripts (the workspace's, a test's), each under its own number.
const QString reportPathBase = QStringLiteral("/com/joltmate/KWinReport/");
const QString reportInterface = QStringLiteral("com.joltmate.KWinReport");

// A connection of its own: the shared session connection delivers no incoming call until
// the main event loop has run once, and the answers must arrive while the main thread waits.
QDBusConnection sessionBus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("com.joltmate.kwinScripts"));
}

// A string as a JavaScript (JSON) string literal.
QString literal(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

// Lives in KWinScripts' thread; QtDBus delivers the calls there.
class KWinReportReceiver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.joltmate.KWinReport")

public:
    void expect(const QString &token, const QString &sender)
    {
        const std::lock_guard lock(m_mutex);
        m_token = token;
        m_sender = sender;
        m_answer.reset();
    }

    std::optional<QString> wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, timeout, [this] { return m_answer.has_value(); });
        std::optional<QString> answer = std::move(m_answer);
        m_token.clear();
        return answer;
    }

public Q_SLOTS:
    void report(const QString &token, const QString &json)
    {
        const std::lock_guard lock(m_mutex);
        // Anyone on the bus can call us: only KWin, with the token of the script in flight.
        if (!calledFromDBus() || message().service() != m_sender || m_token.isEmpty() ||
            token != m_token)
            return;
        m_answer = json;
        m_arrived.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QString m_token;
    QString m_sender;
    std::optional<QString> m_answer;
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

std::shared_ptr<KWinScripts> KWinScripts::connect(QString *error)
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
    scripts->m_receiver = new KWinReportReceiver;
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
    if (!m_reportPath.isEmpty())
        sessionBus().unregisterObject(m_reportPath);
    m_thread.quit();
    m_thread.wait();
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
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
    const QString name =
        QStringLiteral("joltmate-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    QJsonObject full = request;
    full.insert(QStringLiteral("token"), token);
    // Everything of ours enters the script as one JSON literal, which JavaScript reads as
    // data: no identifier or title can change what the script does.
    const QString source =
        QStringLiteral(
            "(function () {\n"
            "var request = %1;\n"
            "function answer(value) {\n"
            "    callDBus(%2, %3, %4, \"report\", request.token, JSON.stringify(value));\n"
            "}\n"
            "%5\n"
            "})();\n")
            .arg(QString::fromUtf8(QJsonDocument(full).toJson(QJsonDocument::Compact)),
                 literal(m_ownName), literal(m_reportPath), literal(reportInterface), body);
    const QString path = m_folder.filePath(name + QStringLiteral(".js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source.toUtf8()) < 0 ||
        !file.flush()) {
        *error =
            QStringLiteral("cannot write the KWin script %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    file.close();

    m_receiver->expect(token, owner.value());
    ++m_roundTrips;
    QDBusMessage load = QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"),
                                                       QStringLiteral("org.kde.kwin.Scripting"),
                                                       QStringLiteral("loadScript"));
    load << path << name;
    const QDBusReply<int> id = bus.call(load, QDBus::Block, int(answerTimeout.count()));
    std::optional<QString> answer;
    bool timedOut = id.error().type() == QDBusError::NoReply;
    if (!id.isValid()) {
        *error = QStringLiteral("KWin did not load the script: %1").arg(id.error().message());
    } else if (id.value() < 0) {
        *error = QStringLiteral("KWin did not load the script");
    } else {
        // start() runs the scripts loaded and not yet running: this one. The script's own
        // object path (/<id>) is not used, as KWin gives an unloaded script's id to the next
        // and drops the old object only later.
        const QDBusMessage start = QDBusMessage::createMethodCall(
            kwinService, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
            QStringLiteral("start"));
        const QDBusMessage started = bus.call(start, QDBus::Block, int(answerTimeout.count()));
        timedOut = started.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply");
        if (started.type() == QDBusMessage::ErrorMessage) {
            *error = QStringLiteral("KWin did not run the script: %1").arg(started.errorMessage());
        } else if (!(answer = m_receiver->wait(answerTimeout))) {
            *error = QStringLiteral("the KWin script did not answer within %1 ms")
                         .arg(qint64(answerTimeout.count()));
            timedOut = true;
        }
    }
    if (timedOut)
        m_sinceTimeout.start();
    else
        m_sinceTimeout.invalidate();
    QDBusMessage unload = QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"),
                                                         QStringLiteral("org.kde.kwin.Scripting"),
                                                         QStringLiteral("unloadScript"));
    unload << name;
    // Not waited for: the bus keeps our messages in order, so KWin unloads this one before
    // it loads the next.
    bus.send(unload);
    QFile::remove(path);
    if (!answer)
        return std::nullopt;
    QJsonParseError parse{};
    QJsonDocument json = QJsonDocument::fromJson(answer->toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error =
            QStringLiteral("the KWin script's answer is not JSON: %1").arg(parse.errorString());
        return std::nullopt;
    }
    return json;
}

#include "KWinScripts.moc"
