/*
 * Shows the desktop's own file dialog through the XDG portal and turns its answer into a
 * FileChoice. The portal answers twice: the method call returns only a request handle, and the
 * user's choice comes later in a Response signal on that handle's path. choose therefore
 * subscribes through ChooserRequest before calling, moves the subscription if the portal names
 * another path, then waits for the signal. Bus and portal failures become "unavailable" with a
 * reason, while a dismissed dialog gives a default FileChoice.
 */
#include "Platform/Linux/Desktop/PortalFileChooser.h"

#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Platform.h"

#include <QAtomicInt>
#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QUrl>

namespace {

// Limits only the call that opens the dialog, not the time the user spends in it.
constexpr int callTimeoutMs = 5000;
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The portal's filter type a(sa(us)): a name and its patterns, 0 = glob.
struct FilterPattern {
    uint kind = 0;
    QString pattern;
};
struct Filter {
    QString name;
    QList<FilterPattern> patterns;
};

// The four stream operators define the wire format: fields are written and read in the order of
// a(sa(us)). Qt builds the list forms from them, and qDBusRegisterMetaType needs both directions
// even though filters are only sent here.
QDBusArgument &operator<<(QDBusArgument &argument, const FilterPattern &pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, FilterPattern &pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument &operator<<(QDBusArgument &argument, const Filter &filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, Filter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

} // namespace

// Must stand at global scope, outside the unnamed namespace, because it specialises a Qt template.
Q_DECLARE_METATYPE(FilterPattern)
Q_DECLARE_METATYPE(Filter)

namespace {

// Receives the Response signal of one portal request.
class ChooserRequest : public QObject {
    Q_OBJECT

public:
    explicit ChooserRequest(QDBusConnection connection) : m_connection(std::move(connection)) {}
    // Ends the subscription on every way out of choose, where the object is a local.
    ~ChooserRequest() override { unwatch(); }

    void watch(const QString &path)
    {
        // One path is watched at a time, so the old subscription goes before m_path is
        // overwritten; unwatch needs the old path to disconnect.
        unwatch();
        m_path = path;
        m_connection.connect(portalService, m_path, requestInterface, QStringLiteral("Response"),
                             this, SLOT(onResponse(uint, QVariantMap)));
    }

    using Answer = std::tuple<uint, QVariantMap>;
    // Kept, as the answer may come while the call's own reply is still being read.
    std::optional<Answer> answer;

Q_SIGNALS:
    void answered();

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results)
    {
        // Stored before the signal is emitted, because the coroutine that answered() wakes reads
        // it.
        answer = Answer{response, results};
        Q_EMIT answered();
    }

private:
    void unwatch()
    {
        // The path is empty until the first watch, when there is nothing to disconnect.
        if (!m_path.isEmpty())
            m_connection.disconnect(portalService, m_path, requestInterface,
                                    QStringLiteral("Response"), this,
                                    SLOT(onResponse(uint, QVariantMap)));
        m_path.clear();
    }

    QDBusConnection m_connection;
    QString m_path;
};

FileChoice unavailable(const QString &reason)
{
    return FileChoice{FileChoice::Outcome::unavailable, {}, reason};
}

// The portal takes paths as NUL-terminated bytes.
QByteArray portalBytes(const QString &path)
{
    QByteArray bytes = path.toLocal8Bit();
    // A QByteArray's own terminator is not part of its size and would not be sent, so one is added
    // as data.
    bytes.append('\0');
    return bytes;
}

} // namespace

QCoro::Task<FileChoice> PortalFileChooser::choose(FileChoiceRequest request)
{
    // Needed before a filter is put into a message, for the list types as well as their elements.
    // Registering again at each call does no harm.
    qDBusRegisterMetaType<FilterPattern>();
    qDBusRegisterMetaType<QList<FilterPattern>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<QList<Filter>>();

    const DBusBuses::Connection session =
        co_await DBusBuses::shared()->connect(DBusBuses::Bus::session);
    if (!session.bus)
        co_return unavailable(QStringLiteral("no session bus: %1").arg(session.error));
    QDBusConnection connection = *session.bus;

    // The request's path follows from our bus name and a token of ours, so the answer is
    // watched for before the call and cannot slip past.
    static QAtomicInt counter;
    // The counter gives each request in this process its own path, so two open dialogs do not
    // receive each other's answers.
    const QString token = QStringLiteral("joltmate_file%1").arg(counter.fetchAndAddRelaxed(1));
    // The portal forms the path from the unique bus name: ":1.42" loses its colon and becomes
    // "1_42", so the first request is /org/freedesktop/portal/desktop/request/1_42/joltmate_file0.
    QString sender = connection.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString expected = QStringLiteral("%1/request/%2/%3").arg(portalPath, sender, token);
    ChooserRequest watcher(connection);
    watcher.watch(expected);

    QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    if (!request.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.acceptLabel);
    if (!request.folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), portalBytes(request.folder));
    // A suggested name has meaning only when saving, so it is left out when opening.
    if (request.save && !request.suggestedName.isEmpty())
        options.insert(QStringLiteral("current_name"), request.suggestedName);
    QList<Filter> filters;
    for (const auto &[name, patterns] : std::as_const(request.filters)) {
        Filter filter{name, {}};
        for (const QString &pattern : patterns)
            filter.patterns << FilterPattern{0, pattern};
        filters << filter;
    }
    if (!filters.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        // The preselected filter has to be one of those in the list; the first is taken.
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.first()));
    }

    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.FileChooser"),
        request.save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << request.parentWindow << request.title << options;
    QDBusPendingCall pending = connection.asyncCall(call, callTimeoutMs);
    // The Response signal may be delivered during this wait, in which case watcher.answer is
    // already set below.
    co_await pending;
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return unavailable(QStringLiteral("the desktop portal's file chooser is not available: "
                                             "%1: %2")
                                  .arg(reply.errorName(), reply.errorMessage()));
    // Portals older than the handle_token convention choose the path themselves.
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != expected)
        watcher.watch(handle);

    // The user may take as long as they like; the dialog is the desktop's.
    if (!watcher.answer)
        co_await qCoro(&watcher, &ChooserRequest::answered);
    // Refers into watcher, which lives until the coroutine ends. The answer is present here:
    // either it came early and the wait was skipped, since answered() would not be emitted again,
    // or the signal followed its storing.
    const auto &[response, results] = *watcher.answer;
    if (response != 0)
        co_return FileChoice{}; // 1: cancelled, 2: closed some other way
    // Multiple selection is not requested, so only the first URI is used. A missing or empty list
    // gives an empty URL, which the local file check turns into "unavailable".
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    const QUrl url(uris.value(0));
    if (!url.isLocalFile())
        co_return unavailable(QStringLiteral("the desktop portal answered with no local file (%1)")
                                  .arg(uris.value(0)));
    co_return FileChoice{FileChoice::Outcome::chosen, url.toLocalFile(), {}};
}

std::shared_ptr<FileChooser> Platform::createFileChooser()
{
    return std::make_shared<PortalFileChooser>();
}

#include "PortalFileChooser.moc"
