#include "Core/JsonFile.h"

#include "Platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcJsonFile, "com.joltmate.JsonFile")

namespace {

// "<name>.unreadable", then "<name>.unreadable.1", "<name>.unreadable.2", ...
QString asideName(const QString &path, int n)
{
    return n == 0 ? path + QStringLiteral(".unreadable")
                  : path + QStringLiteral(".unreadable.%1").arg(n);
}

} // namespace

JsonFile::JsonFile(QString path) : m_path(std::move(path)) {}

JsonFile::~JsonFile() = default;
JsonFile::JsonFile(JsonFile &&) noexcept = default;
JsonFile &JsonFile::operator=(JsonFile &&) noexcept = default;

std::optional<QByteArray> JsonFile::read()
{
    FileSystem::ReadOutcome outcome = FileSystem::readRegularFile(m_path, maxFileSize);
    m_unreadableCause.reset();
    if (outcome.kind == FileSystem::ReadOutcome::Kind::content)
        return std::move(outcome.content);
    // A folder is never replaced by a write, so nothing is at risk there.
    if (outcome.kind == FileSystem::ReadOutcome::Kind::unreadable)
        m_unreadableCause = outcome.cause;
    return std::nullopt;
}

void JsonFile::markUnreadable(QByteArray content)
{
    // An empty file holds nothing worth keeping.
    if (!content.trimmed().isEmpty())
        m_unreadable = std::move(content);
}

bool JsonFile::keepUnreadableAside()
{
    if (m_unreadableCause) {
        if (!moveAside())
            return false;
        m_unreadableCause.reset();
    }
    if (m_unreadable) {
        if (!keepCopyAside(*m_unreadable))
            return false;
        m_unreadable.reset();
    }
    return true;
}

bool JsonFile::keepCopyAside(const QByteArray &content)
{
    const QString name = QFileInfo(m_path).fileName();
    // A file that stays unreadable (read-only, say) must not gain a copy at every start.
    int n = 0;
    for (; FileSystem::exists(asideName(m_path, n)); ++n) {
        const FileSystem::ReadOutcome kept =
            FileSystem::readRegularFile(asideName(m_path, n), maxFileSize);
        if (kept.kind == FileSystem::ReadOutcome::Kind::content && kept.content == content) {
            qCCritical(lcJsonFile).noquote()
                << name << "could not be read; its content is kept as" << asideName(m_path, n);
            return true;
        }
    }
    const QString target = asideName(m_path, n);
    if (const auto cause = FileSystem::replaceAtomically(target, {content})) {
        reportFailure(QStringLiteral("%1 could not be read and its content could not be kept "
                                     "aside (%2); it is left in place")
                          .arg(name, *cause));
        return false;
    }
    qCCritical(lcJsonFile).noquote()
        << name << "could not be read; its content is kept as" << target;
    return true;
}

bool JsonFile::moveAside()
{
    const QString name = QFileInfo(m_path).fileName();
    int n = 0;
    while (FileSystem::exists(asideName(m_path, n)))
        ++n;
    const QString target = asideName(m_path, n);
    // Moved, not copied: its content could not be read, or would never end.
    bool sourceMissing = false;
    if (const auto cause = FileSystem::rename(m_path, target, &sourceMissing)) {
        if (sourceMissing)
            return true; // gone meanwhile: nothing left to keep
        reportFailure(QStringLiteral("%1 could not be read (%2) nor moved aside (%3); it is left "
                                     "in place")
                          .arg(name, *m_unreadableCause, *cause));
        return false;
    }
    qCCritical(lcJsonFile).noquote() << name << "could not be read (" + *m_unreadableCause + ");"
                                     << "it is kept as" << target;
    return true;
}

bool JsonFile::write(const QByteArray &bytes)
{
    return write(QList<QByteArray>{bytes});
}

bool JsonFile::write(const QList<QByteArray> &parts)
{
    const std::optional<QString> target = writeTarget();
    if (!target)
        return false;
    return reportOutcome(FileSystem::replaceAtomically(*target, parts));
}

bool JsonFile::writeRecycled(QByteArrayView bytes)
{
    const std::optional<QString> target = writeTarget();
    if (!target)
        return false;
    if (!m_recycled || m_recycled->path() != *target)
        m_recycled = std::make_unique<FileSystem::RecycledFile>(*target);
    return reportOutcome(m_recycled->replace(bytes));
}

void JsonFile::releaseSpare()
{
    m_recycled.reset();
}

// The file a write replaces, once whatever could not be read is kept aside; none when it could
// not be kept.
std::optional<QString> JsonFile::writeTarget()
{
    // Never overwrite content we could not keep aside.
    if ((m_unreadable || m_unreadableCause) && !keepUnreadableAside())
        return std::nullopt;
    // A link to a regular file elsewhere stays a link: its target is what gets replaced.
    if (FileSystem::isLink(m_path) && QFileInfo(m_path).isFile())
        return QFileInfo(m_path).canonicalFilePath();
    return m_path;
}

bool JsonFile::reportOutcome(const std::optional<QString> &cause)
{
    if (cause) {
        reportFailure(QStringLiteral("%1 could not be written (%2); the previous file is left as "
                                     "it was")
                          .arg(QFileInfo(m_path).fileName(), *cause));
        return false;
    }
    if (!m_lastFailure.isEmpty()) {
        qCInfo(lcJsonFile).noquote() << QFileInfo(m_path).fileName() << "is written again";
        m_lastFailure.clear();
    }
    return true;
}

void JsonFile::reportFailure(const QString &message)
{
    // A full disk fails every write the same way: say it once, not at every append.
    if (message == m_lastFailure)
        return;
    m_lastFailure = message;
    qCCritical(lcJsonFile).noquote() << message;
}

void JsonFile::removeStaleTemporaries() const
{
    const QFileInfo info(m_path);
    const QString prefix = info.fileName() + FileSystem::temporaryPrefix;
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + QStringLiteral("[A-Za-z0-9]{6}") +
        QRegularExpression::escape(FileSystem::temporarySuffix)));
    QDir folder = info.absoluteDir();
    // Listed without a name filter, which QDir would compile to a regular expression (and
    // map the regular expression library) at every start; the pattern is compiled only
    // when a name looks like one of ours.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &stale : names) {
        if (stale.startsWith(prefix) && stale.endsWith(FileSystem::temporarySuffix) &&
            pattern.match(stale).hasMatch() && !FileSystem::isLink(folder.filePath(stale)) &&
            folder.remove(stale))
            qCDebug(lcJsonFile).noquote()
                << "Removed the stale temporary" << folder.filePath(stale);
    }
}

std::optional<QString> JsonFile::replaceUserFile(const QString &path, const QByteArray &bytes)
{
    return FileSystem::replaceUserFile(path, bytes);
}

void JsonFile::createFolder(const QString &folder)
{
    const QString absolute = QDir(folder).absolutePath();
    if (QFileInfo(absolute).isDir())
        return;
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    // Errors are ignored here: the writes that follow report them with their cause.
    QDir().mkdir(absolute,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
