/*
 * Takes the integration from off to answering, or to installed and waiting for the next login.
 * enable() drives the rest: it asks the extension for its version, then asks the Shell whether it
 * knows the extension, and branches on the answer. A known extension is written into the settings,
 * enabled over the bus and polled; an unknown one is copied into the user's folder before the
 * settings are written. The work goes over blocking D-Bus calls and the gsettings program, so the
 * calling thread waits throughout. Failure reasons travel up as text in *error, which enable()
 * puts into its Outcome.
 */
#include "Platform/Linux/Windows/Gnome/GnomeShellIntegration.h"

#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

Q_LOGGING_CATEGORY(lcDesktopIntegration, "com.joltmate.DesktopIntegration")

namespace {

const QString shellService = QStringLiteral("org.gnome.Shell");
const QString shellPath = QStringLiteral("/org/gnome/Shell");
const QString extensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
// Limits the calls made here straight to the Shell; calls through GnomeShellExtension have their
// own callTimeout.
constexpr int callTimeoutMs = 5000;

// The same string names the extension to the Shell, in the settings lists and as its folder on
// disk, so these must stay equal.
QString uuid()
{
    return QString::fromLatin1(GnomeShellExtension::uuid);
}

// gsettings prints a string array as "['a', 'b']" or "@as []".
QStringList parseStringArray(const QString &text)
{
    QStringList items;
    // A backslash takes the next character with it, so an escaped quote does not end an item. "@as
    // []" holds no quoted text and gives an empty list.
    static const QRegularExpression item(QStringLiteral("'((?:[^'\\\\]|\\\\.)*)'"));
    // Escapes are kept as printed, not decoded, which lets formatStringArray put the quotes back
    // without escaping anything.
    for (const QRegularExpressionMatch &m : item.globalMatch(text))
        items << m.captured(1);
    return items;
}

// The inverse of parseStringArray: a and b become "['a', 'b']", an empty list becomes "[]". Items
// are not escaped here, so they must come from parseStringArray or, like the uuid, hold no quotes
// or backslashes.
QString formatStringArray(const QStringList &items)
{
    QStringList quoted;
    for (const QString &i : items)
        quoted << QLatin1Char('\'') + i + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::optional<QString> gsettings(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    // waitForFinished is also false when the program never started, so error() below tells a
    // missing program from one that ran and failed.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QStringLiteral("gsettings %1 failed: %2")
                     .arg(arguments.join(QLatin1Char(' ')),
                          process.error() == QProcess::FailedToStart
                              ? QStringLiteral("gsettings is not installed (Debian package "
                                               "libglib2.0-bin)")
                              : QString::fromUtf8(process.readAllStandardError()).trimmed());
        return std::nullopt;
    }
    // A successful "set" prints nothing, so success can be an empty string: callers test the
    // optional, not the text.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Copies the files directly inside the folder, without subfolders. It stops at the first failure
// and leaves what was copied so far; files that exist in the target alone are not touched.
bool copyFolder(const QString &from, const QString &to, QString *error)
{
    const QDir source(from);
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("cannot create %1").arg(to);
        return false;
    }
    for (const QString &name : source.entryList(QDir::Files)) {
        const QString target = QDir(to).filePath(name);
        // QFile::copy refuses to overwrite, so a file from an earlier install has to go first. If
        // it cannot be removed, the copy below fails and reports it.
        QFile::remove(target);
        if (!QFile::copy(source.filePath(name), target)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(source.filePath(name), target);
            return false;
        }
    }
    return true;
}

} // namespace

GnomeShellIntegration::GnomeShellIntegration(std::shared_ptr<GnomeShellExtension> extension,
                                             QString formsDirectory,
                                             QString userExtensionsDirectory)
    : m_extension(std::move(extension)), m_formsDirectory(std::move(formsDirectory)),
      m_userExtensionsDirectory(std::move(userExtensionsDirectory))
{}

QString GnomeShellIntegration::neededSentence()
{
    return QCoreApplication::translate(
        "GnomeShellIntegration",
        "GNOME lets Joltmate hide and raise other applications' windows only through "
        "Joltmate's GNOME Shell extension.");
}

QString GnomeShellIntegration::buttonTitle()
{
    return QCoreApplication::translate("GnomeShellIntegration", "Enable GNOME Integration");
}

// The part before the first dot decides: "45.2" gives 45 and "module", "43.9" gives 43 and
// "legacy". Text that does not start with a number reads as 0 and gives "legacy". GNOME 45 moved
// extensions to ES modules, so one form cannot serve both sides.
QString GnomeShellIntegration::formFor(const QString &shellVersion)
{
    return shellVersion.section(QLatin1Char('.'), 0, 0).toInt() >= 45 ? QStringLiteral("module")
                                                                      : QStringLiteral("legacy");
}

std::optional<QVariantMap> GnomeShellIntegration::extensionInfo(QString *error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(shellService, shellPath, extensionsInterface,
                                                       QStringLiteral("GetExtensionInfo"));
    call << uuid();
    const QDBusMessage reply = m_extension->bus().call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *error = reply.errorMessage();
        return std::nullopt;
    }
    // The map arrives still in D-Bus form and qdbus_cast unpacks it. An empty map is a valid
    // answer, not a failure: enable() chooses its branch by it.
    return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

std::optional<QString> GnomeShellIntegration::shellVersion(QString *error)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        shellService, shellPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    // Get takes the interface name, then the property. The Shell's interface has the same name as
    // its service, so shellService fits here too.
    get << shellService << QStringLiteral("ShellVersion");
    const QDBusMessage reply = m_extension->bus().call(get, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *error = reply.errorMessage();
        return std::nullopt;
    }
    // Properties.Get wraps its result in a variant, which has to be opened before the text can be
    // read.
    return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
}

// The path of the installed copy, or nullopt with *error set.
std::optional<QString> GnomeShellIntegration::install(QString *error)
{
    const std::optional<QString> version = shellVersion(error);
    if (!version)
        return std::nullopt;
    const QString form = formFor(*version);
    const QString source = QDir(m_formsDirectory).filePath(form + QLatin1Char('/') + uuid());
    // Checked before copying because copyFolder would find no files in a missing source folder and
    // still report success.
    if (!QFile::exists(source + QStringLiteral("/metadata.json"))) {
        *error =
            QStringLiteral("the extension for GNOME %1 is missing from %2").arg(*version, source);
        return std::nullopt;
    }
    const QString target = QDir(m_userExtensionsDirectory).filePath(uuid());
    if (!copyFolder(source, target, error))
        return std::nullopt;
    qCInfo(lcDesktopIntegration, "Installed the GNOME Shell extension (%s form) into %s",
           qUtf8Printable(form), qUtf8Printable(target));
    return target;
}

// Puts the uuid into the enabled list and takes it out of the disabled one, because GNOME Shell
// lets the disabled list win.
bool GnomeShellIntegration::addToEnabledSetting(QString *error)
{
    const QString schema = QStringLiteral("org.gnome.shell");
    for (const QString &key :
         {QStringLiteral("enabled-extensions"), QStringLiteral("disabled-extensions")}) {
        const std::optional<QString> current =
            gsettings({QStringLiteral("get"), schema, key}, error);
        if (!current)
            return false;
        QStringList items = parseStringArray(*current);
        const bool enabling = key == QLatin1String("enabled-extensions");
        // Skips a list that is already right: the enabled one when it has the uuid, the disabled
        // one when it does not. With ['a'] in both, the first is rewritten with the uuid added and
        // the second is left alone.
        if (items.contains(uuid()) == enabling)
            continue;
        if (enabling)
            items << uuid();
        else
            items.removeAll(uuid());
        if (!gsettings({QStringLiteral("set"), schema, key, formatStringArray(items)}, error))
            return false;
    }
    return true;
}

// Polls because the extension may need a moment after being enabled before it replies. The limit
// is checked after a failed try, so at least one try is made, and a try that itself blocks can
// stretch the wait past two seconds.
bool GnomeShellIntegration::waitUntilAnswering()
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    while (!m_extension->version(&error)) {
        if (timer.hasExpired(2000))
            return false;
        QThread::msleep(20);
    }
    return true;
}

DesktopIntegration::Outcome GnomeShellIntegration::enable()
{
    // The log gets the plain reason; the user gets the same reason inside a translated sentence.
    const auto failed = [](const QString &why) {
        qCCritical(lcDesktopIntegration, "Cannot enable GNOME Integration: %s",
                   qUtf8Printable(why));
        return Outcome{false, QCoreApplication::translate("GnomeShellIntegration",
                                                          "GNOME Integration could not be "
                                                          "turned on: %1")
                                  .arg(why)};
    };
    const Outcome on{
        true, QCoreApplication::translate("GnomeShellIntegration", "GNOME Integration is on.")};
    QString error;
    // An extension that already answers needs no change, so calling enable() again leaves settings
    // and files alone.
    if (m_extension->version(&error))
        return on;
    const std::optional<QVariantMap> info = extensionInfo(&error);
    if (!info)
        return failed(QStringLiteral("GNOME Shell does not answer: %1").arg(error));

    if (!info->isEmpty()) {
        // A copy the Shell knows: the package's or an earlier install of ours.
        if (!addToEnabledSetting(&error))
            return failed(error);
        // The settings are written before this call so that the choice also holds at the next
        // login. The reply is not examined: waitUntilAnswering decides whether the call worked.
        QDBusMessage call = QDBusMessage::createMethodCall(
            shellService, shellPath, extensionsInterface, QStringLiteral("EnableExtension"));
        call << uuid();
        m_extension->bus().call(call, QDBus::Block, callTimeoutMs);
        if (waitUntilAnswering())
            return on;
        QString why;
        // Asked again because the first info predates the attempt. An error state now comes with
        // the Shell's own text; another state, or no answer, leads to the general message below.
        const std::optional<QVariantMap> after = extensionInfo(&why);
        if (after && after->value(QStringLiteral("state")).toInt() == errorState)
            return failed(QStringLiteral("GNOME Shell could not load it: %1")
                              .arg(after->value(QStringLiteral("error")).toString()));
        return failed(QStringLiteral("GNOME Shell did not start it; extensions may be turned "
                                     "off in GNOME's Extensions application"));
    }

    // Unknown to the Shell: copied in, enabled by the setting, loaded at the next login.
    if (!install(&error) || !addToEnabledSetting(&error))
        return failed(error);
    // False although each step worked: nothing answers until the next login, and the text tells
    // the user what is left to do.
    return Outcome{false, QCoreApplication::translate(
                              "GnomeShellIntegration",
                              "Joltmate's GNOME Shell extension is installed and turned on. "
                              "GNOME loads a newly installed extension only when you log in: "
                              "log out and back in to finish.")};
}
