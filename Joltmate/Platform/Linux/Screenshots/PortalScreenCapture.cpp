/*
 * Takes a screenshot through the desktop portal on the session bus and writes it as one PNG per
 * screen. The Screenshot call returns only a request handle; the picture's address comes later in
 * a Response signal on that request's object, which PortalRequest listens for and keeps. The
 * coroutine therefore subscribes first, then calls, then waits for the answer. After that a worker
 * thread loads the portal's file, cuts it along the screen geometries and saves the parts. The
 * geometries are in the desktop's logical coordinates, the picture in pixels, so the cut derives
 * its scale from the two sizes.
 */
#include "Platform/Linux/Screenshots/PortalScreenCapture.h"

#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Linux/Screenshots/PngFile.h"

#include <QAtomicInt>
#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QCoroThread>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QThread>
#include <QUrl>

Q_LOGGING_CATEGORY(lcScreenCapture, "com.joltmate.ScreenCapture")

namespace {

constexpr int callTimeoutMs = 5000;
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Every bus this file talks to comes from here: the shared buses, never waited on for long.
QCoro::Task<DBusBuses::Connection> bus()
{
    return DBusBuses::shared()->connect(DBusBuses::Bus::session);
}

// Receives the Response signal of one portal request.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    explicit PortalRequest(QDBusConnection connection) : m_connection(std::move(connection)) {}
    ~PortalRequest() override { unwatch(); }

    bool watch(const QString &path)
    {
        // One request follows one path at a time: the old subscription goes before m_path is
        // overwritten, since unwatch() needs the old path to name it.
        unwatch();
        m_path = path;
        return m_connection.connect(portalService, m_path, requestInterface,
                                    QStringLiteral("Response"), this,
                                    SLOT(onResponse(uint, QVariantMap)));
    }

    using Answer = std::tuple<uint, QVariantMap>;
    // Kept, as the answer may come while the call's own reply is still being read.
    std::optional<Answer> answer;

Q_SIGNALS:
    void answered(uint response, const QVariantMap &results);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results)
    {
        answer = Answer{response, results};
        Q_EMIT answered(response, results);
    }

private:
    void unwatch()
    {
        // An empty m_path means nothing is subscribed, so this may run repeatedly, as it does from
        // watch() and the destructor. The arguments must match those given to connect(), or the
        // subscription stays.
        if (!m_path.isEmpty())
            m_connection.disconnect(portalService, m_path, requestInterface,
                                    QStringLiteral("Response"), this,
                                    SLOT(onResponse(uint, QVariantMap)));
        m_path.clear();
    }

    QDBusConnection m_connection;
    QString m_path;
};

QList<QRect> screenGeometries()
{
    QList<QRect> rects;
    // Without a GUI application there are no screens to ask: the list stays empty, screenCount()
    // gives 0 and cut() returns the picture whole.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects << screen->geometry();
    return rects;
}

// Leaves the result's first field empty and reports through status and description. An unreachable
// bus or portal does the reverse: it fills the first field and keeps status 0.
CaptureResult failed(int status, const QString &description)
{
    return CaptureResult{std::nullopt, status, description};
}

} // namespace

int PortalScreenCapture::screenCount()
{
    return int(screenGeometries().size());
}

// Returns the parts in the order of screens. With screens of 1920x1080 at (0,0) and 1280x1024 at
// (1920,0) the desktop is 3200x1080; a 6400x2160 picture gives a scale of 2 both ways, so the
// second part is 2560x2048 pixels at (3840,0).
QList<QImage> PortalScreenCapture::cut(const QImage &whole, const QList<QRect> &screens)
{
    QRect desktop;
    for (const QRect &r : screens)
        desktop = desktop.united(r);
    if (screens.isEmpty() || desktop.isEmpty())
        return {whole};
    const double sx = double(whole.width()) / desktop.width();
    const double sy = double(whole.height()) / desktop.height();
    QList<QImage> parts;
    for (const QRect &r : screens) {
        // A screen left of or above the primary one has negative coordinates; the shift makes the
        // desktop's corner the picture's (0,0).
        const QRect local = r.translated(-desktop.topLeft());
        const QRect pixels(qRound(local.x() * sx), qRound(local.y() * sy),
                           qRound(local.width() * sx), qRound(local.height() * sy));
        parts << whole.copy(pixels);
    }
    return parts;
}

// paths.at(i) receives the screen at index i of the application's list. The paths are taken by
// value because the coroutine outlives the caller's expression once it suspends.
QCoro::Task<CaptureResult> PortalScreenCapture::capture(QStringList paths)
{
    const DBusBuses::Connection session = co_await bus();
    if (!session.bus)
        co_return CaptureResult{
            QStringLiteral("the screenshot portal cannot be reached: no session bus: %1")
                .arg(session.error),
            0,
            {}};
    QDBusConnection connection = *session.bus;

    // The request's object path follows from our bus name and a token of ours, so the
    // answer is watched for before the call and cannot slip past.
    static QAtomicInt counter;
    const QString token = QStringLiteral("joltmate%1").arg(counter.fetchAndAddRelaxed(1));
    // A bus name of ":1.42" becomes "1_42", so the first request of the process is expected at
    // /org/freedesktop/portal/desktop/request/1_42/joltmate0.
    QString sender = connection.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString expected = QStringLiteral("%1/request/%2/%3").arg(portalPath, sender, token);
    PortalRequest request(connection);
    request.watch(expected);

    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false}};
    call << QString() << options;
    // This timeout covers only the reply with the handle; the user's time to answer the dialog is
    // bounded by m_answerTimeout below.
    QDBusPendingCall pending = connection.asyncCall(call, callTimeoutMs);
    co_await pending;
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return CaptureResult{QStringLiteral("the screenshot portal is not available: %1: %2")
                                    .arg(reply.errorName(), reply.errorMessage()),
                                0,
                                {}};
    // Portals older than the handle_token convention choose the path themselves.
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != expected)
        request.watch(handle);

    // The answer may have come during the wait for the reply, when nobody awaited the signal.
    // Nothing suspends between this look and the co_await, so none can arrive unseen in between.
    std::optional<PortalRequest::Answer> answer = request.answer;
    if (!answer)
        answer = co_await qCoro(&request, &PortalRequest::answered, m_answerTimeout);
    if (!answer) {
        // What to allow, said once: each later screenshot asks again and fails the same way
        // until the user answers the dialog.
        static bool told = false;
        if (!told)
            qCCritical(lcScreenCapture,
                       "Screenshots need the desktop's permission: at the next screenshot, "
                       "choose Allow in its dialog (GNOME: “Allow Applications to Take "
                       "Screenshots?”)");
        told = true;
        co_return failed(1, QStringLiteral("the screenshot portal gave no answer within %1 ms: "
                                           "its permission dialog (GNOME: “Allow Applications "
                                           "to Take Screenshots?”) went unanswered")
                                .arg(m_answerTimeout.count()));
    }
    const auto &[response, results] = *answer;
    // In the portal's protocol 0 is success and 1 means the user cancelled; other codes are passed
    // on as the status.
    if (response == 1) {
        CaptureResult denied;
        denied.denied = true;
        denied.description = QStringLiteral("the screenshot portal's request was refused");
        co_return denied;
    }
    if (response != 0)
        co_return failed(
            int(response),
            QStringLiteral("the screenshot portal failed (response %1)").arg(response));

    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    const QString file = uri.toLocalFile();
    // Read here and handed over by value, because QScreen objects belong to the GUI thread.
    const QList<QRect> screens = screenGeometries();

    // Decoding, cutting and encoding take tens of milliseconds: off the main thread.
    auto result = std::make_shared<CaptureResult>();
    // The worker alone touches the shared result until it has finished, so no lock is needed. A
    // result left as constructed means success.
    std::unique_ptr<QThread> worker(QThread::create([file, paths, screens, result] {
        const QImage whole(file);
        if (whole.isNull()) {
            *result = failed(1, QStringLiteral("cannot read the portal's picture “%1”").arg(file));
            return;
        }
        const QList<QImage> parts = cut(whole, screens);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            // With three paths and two parts, the first two files are written before "screen 3" is
            // reported.
            if (i >= parts.size()) {
                *result = failed(
                    1, QStringLiteral("screen %1 is not in the portal's picture").arg(i + 1));
                return;
            }
            if (std::optional<QString> error = PngFile::write(parts.at(i), paths.at(i))) {
                result->writeError = std::move(error);
                return;
            }
        }
    }));
    worker->start();
    // Keeps the event loop running meanwhile. The thread must have ended before its unique_ptr
    // destroys it and before the result is read.
    co_await qCoro(worker.get()).waitForFinished();
    // The portal's own copy (often in ~/Pictures) would pile up beside ours at each run.
    if (!file.isEmpty())
        QFile::remove(file);
    co_return *result;
}

#include "PortalScreenCapture.moc"
