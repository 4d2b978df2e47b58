#include "Platform/ApplicationInfo.h"
#include "Platform/Linux/Desktop/DesktopEntry.h"

#include <QtGlobal>

namespace {

// The locale whose messages the user reads, as the Desktop Entry Specification looks it up.
QString messagesLocale()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

} // namespace

namespace ApplicationInfo {

QString displayName(const QString &path)
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return {};
    QString error;
    const std::optional<DesktopEntry> entry = DesktopEntry::load(path, &error);
    return entry ? entry->localizedName(messagesLocale()) : QString();
}

QString identifier(const QString &path)
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return {};
    QString error;
    const std::optional<DesktopEntry> entry = DesktopEntry::load(path, &error);
    return entry ? entry->id : QString();
}

} // namespace ApplicationInfo
