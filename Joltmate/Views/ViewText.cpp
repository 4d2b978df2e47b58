#include "Views/ViewText.h"

#include "Config/AppConfig.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

namespace {

AppConfig *asConfig(QObject *object)
{
    return qobject_cast<AppConfig *>(object);
}

} // namespace

QString ViewText::heroSubtitle(bool detectionEnabled, const QDateTime &lastTrigger,
                               const QDateTime &now)
{
    if (!detectionEnabled)
        return QStringLiteral("Turn on detection to listen for slap and USB events.");
    if (!lastTrigger.isValid())
        return QStringLiteral("Active - no trigger yet.");
    // Whole seconds, truncated toward zero: 59.9 s is still "just now".
    const qint64 seconds = lastTrigger.msecsTo(now) / 1000;
    if (seconds <= 59)
        return QStringLiteral("Last trigger: just now.");
    return QStringLiteral("Last trigger: %1 min ago.").arg(seconds / 60);
}

QString ViewText::actionTitle(ActionType type)
{
    switch (type) {
    case ActionType::panic:
        return QStringLiteral("Panic Mode");
    case ActionType::playSound:
        return QStringLiteral("Play Sound");
    case ActionType::runShellScript:
        return QStringLiteral("Shell Script");
    case ActionType::runAppleScript:
        return QString::fromUtf8(GuidanceTexts::scriptActionTitle);
    case ActionType::captureScreenshot:
        return QStringLiteral("Capture Screenshot");
    case ActionType::openApp:
        return QStringLiteral("Open App");
    case ActionType::lockScreen:
        return QStringLiteral("Lock Screen");
    case ActionType::showDesktop:
        return QStringLiteral("Show Desktop");
    }
    return {};
}

QString ViewText::filterTitle(USBEventFilter filter)
{
    switch (filter) {
    case USBEventFilter::connectOnly:
        return QStringLiteral("Plug in only");
    case USBEventFilter::disconnectOnly:
        return QStringLiteral("Removal only");
    case USBEventFilter::both:
        return QStringLiteral("Plug in or removal");
    }
    return {};
}

QList<ActionType> ViewText::actionPickerOrder()
{
    QList<ActionType> order{ActionType::panic,          ActionType::playSound,
                            ActionType::showDesktop,    ActionType::captureScreenshot,
                            ActionType::lockScreen,     ActionType::openApp,
                            ActionType::runShellScript, ActionType::runAppleScript};
    for (const auto &[type, raw] : allCases<ActionType>()) {
        if (!order.contains(type))
            order.append(type);
    }
    return order;
}

bool ViewText::isConfigured(ActionType type, const AppConfig &config)
{
    switch (type) {
    case ActionType::openApp:
        return !config.openAppPath().isEmpty();
    case ActionType::runShellScript:
        return !config.shellScriptPath().isEmpty();
    case ActionType::runAppleScript:
        return config.appleScriptSourceIsFile() ? !config.appleScriptFilePath().isEmpty()
                                                : !config.appleScriptInlineText().isEmpty();
    default:
        return true;
    }
}

QString ViewText::actionValidation(ActionType type, const AppConfig &config)
{
    if (isConfigured(type, config))
        return {};
    switch (type) {
    case ActionType::openApp:
        return QStringLiteral("No app is selected yet. Choose one in the Actions tab.");
    case ActionType::runAppleScript:
        return QString::fromUtf8(GuidanceTexts::scriptNotConfigured);
    case ActionType::runShellScript:
        return QStringLiteral(
            "No shell script file is configured yet. Set one in the Actions tab.");
    default:
        return {};
    }
}

QString ViewText::applicationName(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString name = ApplicationInfo::displayName(path);
    return name.isEmpty() ? QFileInfo(path).completeBaseName() : name;
}

QString ViewText::actionTitle(int type) const
{
    if (type < 0 || type >= int(allCases<ActionType>().size()))
        return {};
    return actionTitle(ActionType(type));
}

QString ViewText::filterTitle(int filter) const
{
    if (filter < 0 || filter >= int(allCases<USBEventFilter>().size()))
        return {};
    return filterTitle(USBEventFilter(filter));
}

QVariantList ViewText::actionPickerValues() const
{
    QVariantList values;
    for (ActionType type : actionPickerOrder())
        values.append(int(type));
    return values;
}

QVariantList ViewText::filterValues() const
{
    QVariantList values;
    for (const auto &[filter, raw] : allCases<USBEventFilter>())
        values.append(int(filter));
    return values;
}

bool ViewText::isConfigured(int type, QObject *config) const
{
    const AppConfig *c = asConfig(config);
    return c && type >= 0 && type < int(allCases<ActionType>().size()) &&
           isConfigured(ActionType(type), *c);
}

QString ViewText::actionValidation(int type, QObject *config) const
{
    const AppConfig *c = asConfig(config);
    if (!c || type < 0 || type >= int(allCases<ActionType>().size()))
        return {};
    return actionValidation(ActionType(type), *c);
}

QString ViewText::applicationIdentifier(const QString &path) const
{
    return ApplicationInfo::identifier(path);
}

QString ViewText::logTime(const QDateTime &time) const
{
    return QLocale().toString(time.toLocalTime(), QStringLiteral("HH:mm:ss"));
}

QString ViewText::localPath(const QUrl &url) const
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

QString ViewText::fixedFontFamily() const
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString ViewText::systemFontFamily() const
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QUrl ViewText::appIconUrl() const
{
    const QString resources = Paths::resourcesDirectory();
    if (resources.isEmpty())
        return {};
    const QString icon = QDir(resources).filePath(QStringLiteral("AppIcon.png"));
    return QFileInfo::exists(icon) ? QUrl::fromLocalFile(icon) : QUrl();
}

QString ViewText::startFolder(const QString &path)
{
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.absoluteDir().exists())
            return info.absolutePath();
    }
    return QDir::homePath();
}

QString ViewText::exportFolder() const
{
    return startFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                       QStringLiteral("/"));
}

QUrl ViewText::defaultExportUrl() const
{
    return QUrl::fromLocalFile(QDir(exportFolder()).filePath(QStringLiteral("Joltmate-Logs.txt")));
}

QString ViewText::slapTriggerSubtitle() const
{
    return QString::fromUtf8(GuidanceTexts::slapTriggerSubtitle);
}

QString ViewText::showDesktopDescription() const
{
    return QString::fromUtf8(GuidanceTexts::showDesktopDescription);
}

QString ViewText::lockScreenDescription() const
{
    return QString::fromUtf8(GuidanceTexts::lockScreenDescription);
}

QString ViewText::appleScriptWarning() const
{
    return QString::fromUtf8(GuidanceTexts::appleScriptWarning);
}

QString ViewText::format(const char *pattern, double value)
{
    return QString::asprintf(pattern, value);
}
