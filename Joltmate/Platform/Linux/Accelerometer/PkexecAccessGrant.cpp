/*
 * Runs a helper program as root under pkexec and turns the way that run ended into an outcome with
 * a message for the user. The grant is a coroutine: it checks that both executables exist, starts
 * the child, gathers its standard error while suspended, then maps the exit status to an outcome.
 * Two text functions pick the message out of what was gathered. The helper's path is settled at
 * construction, and the factory at the end supplies the process launcher.
 */
#include "Platform/Linux/Accelerometer/PkexecAccessGrant.h"

#include "Platform/Platform.h"
#include "Platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcAccessGrant, "com.joltmate.AccessGrant")

namespace {

constexpr const char *helperName = "joltmate-grant-accelerometer";
// pkexec's own answers; any other status is the helper's.
constexpr int dismissedStatus = 126;
constexpr int refusedStatus = 127;
constexpr qsizetype maxErrorBytes = 4096;

AccessGrantResult result(AccessGrantResult::Outcome outcome, const QString &message)
{
    return {outcome, message};
}

// The line said on standard error that starts with prefix, without it; else the first line.
QString saidLine(const QByteArray &bytes, const QString &prefix)
{
    // Holds the first line that is not blank, so leading empty lines never become the message. A
    // prefixed line further down still wins over it.
    QString first;
    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.startsWith(prefix))
            return text.mid(prefix.size()).trimmed();
        if (first.isEmpty())
            first = text;
    }
    return first;
}

// Works on pkexec's untranslated wording. "Error executing command as another user: No
// authentication agent found." loses its prefix, then matches the agent test below and gets the
// message about the missing polkit agent.
QString refusal(const QByteArray &said)
{
    const QString detail =
        saidLine(said, QStringLiteral("Error executing command as another user:"));
    if (detail.contains(QLatin1String("No authentication agent"), Qt::CaseInsensitive))
        return QStringLiteral(QT_TRANSLATE_NOOP(
            "AccessGrant", "Not authorised: no polkit agent runs to ask for the password"));
    // Silence and the plain "Not authorized" carry no more than the generic message does; other
    // text is worth showing and is appended to it below.
    if (detail.isEmpty() || detail.startsWith(QLatin1String("Not authorized"), Qt::CaseInsensitive))
        return QStringLiteral(QT_TRANSLATE_NOOP("AccessGrant", "Not authorised"));
    return QStringLiteral("Not authorised: ") + detail;
}

} // namespace

PkexecAccessGrant::PkexecAccessGrant(std::shared_ptr<ProcessLauncher> launcher, QString helperPath)
    : m_launcher(std::move(launcher)),
      m_helperPath(helperPath.isEmpty() ? installedHelperPath() : std::move(helperPath))
{}

QString PkexecAccessGrant::installedHelperPath(const QString &programDir)
{
    // applicationDirPath() needs an application object, so without one the current folder stands
    // in for the program's.
    const QString appDir = !programDir.isEmpty()          ? programDir
                           : QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                          : QDir::currentPath();
    // With "/usr/bin" this gives "/usr/libexec/joltmate/joltmate-grant-accelerometer". cleanPath
    // resolves the ".." as text, without looking at the disk.
    return QDir::cleanPath(QDir(appDir).absoluteFilePath(QStringLiteral("../libexec/joltmate/") +
                                                         QLatin1String(helperName)));
}

QCoro::Task<AccessGrantResult> PkexecAccessGrant::grantAccelerometerAccess()
{
    using Outcome = AccessGrantResult::Outcome;
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        qCWarning(lcAccessGrant) << "pkexec is missing: cannot ask for the administrator's "
                                    "password to grant access to the accelerometer";
        co_return result(Outcome::toolMissing,
                         QStringLiteral(QT_TRANSLATE_NOOP(
                             "AccessGrant", "pkexec is missing: install the pkexec package")));
    }
    // Checked before pkexec starts, so nobody is asked for a password on behalf of a helper that
    // cannot run.
    if (!QFileInfo(m_helperPath).isExecutable()) {
        qCWarning(lcAccessGrant).noquote() << "The helper" << m_helperPath << "is not installed";
        co_return result(
            Outcome::helperFailed,
            QStringLiteral(QT_TRANSLATE_NOOP("AccessGrant", "Joltmate's helper is not installed")));
    }

    ChildProcessRequest request;
    request.program = pkexec;
    // No internal agent: started from a terminal, pkexec would ask for the password there,
    // from a background process group that stops on the read. Empty input for the same
    // reason. The helper's absolute path is the one polkit's action names.
    request.arguments = {QStringLiteral("--disable-internal-agent"), m_helperPath};
    request.standardInput = QByteArray();
    QString error;
    const std::unique_ptr<ChildProcess> child = m_launcher->start(request, &error);
    if (!child) {
        qCWarning(lcAccessGrant).noquote() << "Cannot start pkexec:" << error;
        co_return result(Outcome::toolMissing, QStringLiteral("Cannot start pkexec: ") + error);
    }
    qCInfo(lcAccessGrant).noquote() << "Asking pkexec to run" << m_helperPath;
    QByteArray said;
    QObject::connect(child.get(), &ChildProcess::standardError, child.get(),
                     [&said](const QByteArray &chunk) {
                         // The size is tested before appending, so the chunk that crosses 4096
                         // bytes is kept whole and later ones are dropped. This bounds memory
                         // however much the child writes.
                         if (said.size() < maxErrorBytes)
                             said += chunk;
                     });
    // A child that has already ended would not emit finished again, and waiting for it would
    // suspend forever, so its stored status is taken instead. The code after the wait reads no
    // member of this object.
    const int status =
        child->isRunning() ? co_await qCoro(child.get(), &ChildProcess::finished) : child->status();
    const QString diagnostics = QString::fromUtf8(said).trimmed();

    switch (status) {
    case 0:
        qCInfo(lcAccessGrant) << "The accelerometer's udev rule is installed and applied";
        co_return result(Outcome::granted, QString());
    case dismissedStatus:
        qCInfo(lcAccessGrant) << "The password dialog was dismissed";
        co_return result(Outcome::cancelled, QStringLiteral(QT_TRANSLATE_NOOP(
                                                 "AccessGrant", "Cancelled: nothing was changed")));
    case refusedStatus:
        qCWarning(lcAccessGrant).noquote() << "pkexec refused:" << diagnostics;
        co_return result(Outcome::notAuthorized, refusal(said));
    default:
        break;
    }
    qCWarning(lcAccessGrant).noquote() << "The helper ended with status" << status
                                       << (diagnostics.isEmpty() ? QString() : diagnostics);
    // Prefers the line the helper marked with its own name, "joltmate-grant-accelerometer:", over
    // other output. With nothing on standard error, the message falls back to the status number.
    const QString message = saidLine(said, QLatin1String(helperName) + QLatin1Char(':'));
    co_return result(Outcome::helperFailed,
                     message.isEmpty()
                         ? QStringLiteral("The helper ended with status %1").arg(status)
                         : message);
}

std::shared_ptr<AccessGrant> Platform::createAccessGrant()
{
    return std::make_shared<PkexecAccessGrant>(Platform::createProcessLauncher());
}
