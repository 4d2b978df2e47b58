/*
 * Switches starting at login on and off by writing or deleting one desktop entry file. The file
 * itself holds the state: isEnabled() parses it afresh on every call, and setEnabled() either
 * saves the text built by entryText() or removes the file. A watcher on the file's folder passes
 * changes on as changed(), whether they come from here or from another program.
 * Platform::createLoginItem() ties all this to the running program's own path.
 */
#include "Platform/Linux/Desktop/XdgAutostart.h"

#include "Platform/Paths.h"
#include "Platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// An autostart entry is a few hundred bytes; anything far larger is not ours to parse.
constexpr qint64 maxEntrySize = 64 * 1024;

// One Exec argument quoted as freedesktop desktop entries require, then escaped as a
// string value ("\\" for a backslash); "%" is doubled so no field code is read into it.
QString execArgument(QString argument)
{
    // Traced for a program at /opt/a b$c: the space asks for quotes, the dollar sign gets a
    // backslash inside them, and the last step doubles that backslash, giving "/opt/a b\\$c". A
    // path without reserved characters stays unquoted.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes = std::any_of(argument.cbegin(), argument.cend(), [](QChar c) {
        return reserved.contains(c) || c == QLatin1Char('=');
    });
    if (needsQuotes) {
        QString quoted;
        for (const QChar c : std::as_const(argument)) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // Backslashes are doubled before newlines are replaced; the other way round, the backslash of
    // the new \n would be doubled too.
    return argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

} // namespace

XdgAutostart::XdgAutostart(QString entryPath, QString program, QObject *parent)
    : LoginItem(parent), m_entryPath(std::move(entryPath)), m_program(std::move(program))
{
    // The folder is watched rather than the file because the entry may not exist yet, and its
    // creation and removal show up as changes of the folder.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LoginItem::changed);
    watchFolder();
}

void XdgAutostart::watchFolder()
{
    // A folder that does not exist cannot be watched, so this does nothing then and setEnabled()
    // calls it again once the folder is made. The contains() test makes repeated calls harmless.
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    if (QFileInfo(folder).isDir() && !m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
}

bool XdgAutostart::isEnabled() const
{
    // A missing, oversized or unreadable entry counts as off, and so does a file without a
    // [Desktop Entry] group.
    const QFileInfo info(m_entryPath);
    if (!info.isFile() || info.size() > maxEntrySize)
        return false;
    QFile file(m_entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inEntry = false;
    bool isEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            // Another group header, such as one for an action, turns inEntry off so that its keys
            // are skipped, while isEntry remembers that the main group was seen.
            inEntry = line == "[Desktop Entry]";
            isEntry = isEntry || inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // How freedesktop autostart and GNOME's session mark an entry that is not to start.
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return isEntry;
}

std::optional<QString> XdgAutostart::setEnabled(bool enabled)
{
    if (!enabled) {
        QFile file(m_entryPath);
        // Switching off what is already off succeeds, since a missing file is not an error.
        if (file.exists() && !file.remove())
            return QStringLiteral("cannot remove %1: %2").arg(m_entryPath, file.errorString());
        return std::nullopt;
    }
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create %1").arg(folder);
    watchFolder();
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier entry as it was.
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(m_entryPath, file.errorString());
    file.write(entryText(m_program));
    // flush() first: commit() alone does not report a failed last write.
    if (!file.flush() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(m_entryPath, file.errorString());
    return std::nullopt;
}

QByteArray XdgAutostart::entryText(const QString &program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Joltmate\n"
                          "Comment=Start Joltmate in the tray at login\n"
                          "Exec=%1\n"
                          "Icon=com.joltmate.Joltmate\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program))
        .toUtf8();
}

std::shared_ptr<LoginItem> Platform::createLoginItem()
{
    return std::make_shared<XdgAutostart>(Paths::autostartFile(),
                                          QCoreApplication::applicationFilePath());
}
