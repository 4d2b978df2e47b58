/*
 * Turns settings, times and enum values into the strings and lists that QML binds to. Most texts
 * come from catalogs and are translated under the catalog's own context, while sentences composed
 * here use tr(). Since QML passes enums as int and the configuration as QObject, several methods
 * exist twice: the int overload checks its arguments, then calls the typed one. The folder methods
 * build on each other: defaultExportUrl() uses exportFolder(), which uses startFolder().
 */
#include "Views/ViewText.h"

#include "Actions/ActionCatalog.h"
#include "Config/AppConfig.h"
#include "Platform/ApplicationInfo.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/Paths.h"
#include "Triggers/TriggerCatalog.h"

#include <QCoreApplication>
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

// Minutes are cut, not rounded: 119 s gives 119 / 60 = 1 min. A trigger later than now gives a
// negative count and so also reads "just now". Both times are compared as instants, so their time
// zones need not match.
QString ViewText::heroSubtitle(bool detectionEnabled, const QDateTime &lastTrigger,
                               const QDateTime &now)
{
    if (!detectionEnabled)
        return tr("Turn on detection to listen for slap and USB events.");
    if (!lastTrigger.isValid())
        return tr("Active - no trigger yet.");
    // Whole seconds, truncated toward zero: 59.9 s is still "just now".
    const qint64 seconds = lastTrigger.msecsTo(now) / 1000;
    if (seconds <= 59)
        return tr("Last trigger: just now.");
    return tr("Last trigger: %n min ago.", nullptr, int(seconds / 60));
}

QString ViewText::actionTitle(ActionType type)
{
    // The catalog marks its titles and prompts for translation (context "ActionCatalog").
    return QCoreApplication::translate("ActionCatalog", ActionCatalog::of(type).title);
}

QString ViewText::filterTitle(USBEventFilter filter)
{
    switch (filter) {
    case USBEventFilter::connectOnly:
        return tr("Plug in only");
    case USBEventFilter::disconnectOnly:
        return tr("Removal only");
    case USBEventFilter::both:
        return tr("Plug in or removal");
    }
    // Reached only by a value outside the enum; without a default label the compiler can warn when
    // a new filter has no case.
    return {};
}

QList<ActionType> ViewText::actionPickerOrder()
{
    return ActionCatalog::pickerOrder();
}

// A kind whose catalog entry has no rule needs no setup and counts as configured.
bool ViewText::isConfigured(ActionType type, const AppConfig &config)
{
    const auto rule = ActionCatalog::of(type).isConfigured;
    return !rule || rule(config);
}

QString ViewText::actionValidation(ActionType type, const AppConfig &config)
{
    if (isConfigured(type, config))
        return {};
    return QCoreApplication::translate("ActionCatalog", ActionCatalog::of(type).setupPrompt);
}

// Only the last extension is dropped in the fallback: "/opt/my.tool.sh" gives "my.tool".
QString ViewText::applicationName(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString name = ApplicationInfo::displayName(path);
    return name.isEmpty() ? QFileInfo(path).completeBaseName() : name;
}

// The range check relies on the ActionType values running from 0 without gaps: with n cases, 0 to
// n - 1 are valid. An enumerator with an explicit value outside that run would be refused here and
// in the other int overloads.
QString ViewText::actionTitle(int type) const
{
    if (type < 0 || type >= int(allCases<ActionType>().size()))
        return {};
    return actionTitle(ActionType(type));
}

QString ViewText::actionSymbol(int type) const
{
    if (type < 0 || type >= int(allCases<ActionType>().size()))
        return {};
    return QString::fromUtf8(ActionCatalog::of(ActionType(type)).symbol);
}

QVariantList ViewText::actionCards() const
{
    QVariantList cards;
    for (ActionType type : ActionCatalog::cardOrder())
        cards.append(QString::fromUtf8(ActionCatalog::of(type).card));
    return cards;
}

QString ViewText::filterTitle(int filter) const
{
    if (filter < 0 || filter >= int(allCases<USBEventFilter>().size()))
        return {};
    return filterTitle(USBEventFilter(filter));
}

// Only the title is translated; kind, symbol and card are identifiers and reach QML unchanged.
QVariantList ViewText::triggerKinds() const
{
    QVariantList kinds;
    for (const TriggerDescriptor *trigger : TriggerCatalog::all()) {
        kinds.append(QVariantMap{
            {QStringLiteral("kind"), QString::fromLatin1(trigger->kind)},
            {QStringLiteral("title"),
             QCoreApplication::translate("TriggerCatalog", trigger->title)},
            {QStringLiteral("symbol"), QString::fromLatin1(trigger->symbol)},
            {QStringLiteral("card"), QString::fromLatin1(trigger->card)},
        });
    }
    return kinds;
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

// The cast yields null for a null or foreign object, so c is tested before it is dereferenced. Bad
// input counts as not configured.
bool ViewText::isConfigured(int type, QObject *config) const
{
    const AppConfig *c = asConfig(config);
    return c && type >= 0 && type < int(allCases<ActionType>().size()) &&
           isConfigured(ActionType(type), *c);
}

// Bad input gives "", the same answer as a configured action, so no alert follows from it,
// although isConfigured() returns false for the same arguments.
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

// Both times are converted before their dates are compared, as the day depends on the zone: 23:30
// UTC is already 01:30 of the next day at UTC+2.
QString ViewText::logTime(const QDateTime &time, const QDateTime &now)
{
    const QDateTime local = time.toLocalTime();
    const bool today = local.date() == now.toLocalTime().date();
    return QLocale().toString(local, today ? QStringLiteral("HH:mm:ss")
                                           : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The noun follows the total, not the shown count: 3 shown of 12 gives "3 of 12 log entries".
QString ViewText::logCount(int total, int shown, bool filtering) const
{
    const QString entries = total == 1 ? tr("1 log entry") : tr("%1 log entries").arg(total);
    return filtering ? tr("%1 of %2").arg(shown).arg(entries) : entries;
}

// A URL that is not a local file is returned whole as text rather than as an empty path.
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
    // Without this check an empty directory would make the icon path relative, and the lookup
    // would search the working directory.
    const QString resources = Paths::resourcesDirectory();
    if (resources.isEmpty())
        return {};
    const QString icon = QDir(resources).filePath(QStringLiteral("AppIcon.png"));
    return QFileInfo::exists(icon) ? QUrl::fromLocalFile(icon) : QUrl();
}

// The file itself need not exist, only its folder: "/data/new.txt" gives "/data" if that is a
// folder, and the home folder otherwise.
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
    // The trailing slash marks the path as a folder. Without it a missing "/data/Documents" would
    // be taken for a file, and its parent "/data" would be returned instead of the home folder.
    return startFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                       QStringLiteral("/"));
}

QUrl ViewText::defaultExportUrl() const
{
    return QUrl::fromLocalFile(QDir(exportFolder()).filePath(QStringLiteral("Joltmate-Logs.txt")));
}

// This and the next three look their text up under "GuidanceTexts"; plain tr() would search the
// "ViewText" context and find no translation there.
QString ViewText::slapTriggerSubtitle() const
{
    return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::slapTriggerSubtitle);
}

QString ViewText::showDesktopDescription() const
{
    return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::showDesktopDescription);
}

QString ViewText::lockScreenDescription() const
{
    return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::lockScreenDescription);
}

QString ViewText::appleScriptWarning() const
{
    return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::appleScriptWarning);
}

// The pattern must take exactly one double, as nothing checks it against the argument. The decimal
// separator is a point in every locale: 0.2 with "%.2fg" gives "0.20g".
QString ViewText::format(const char *pattern, double value)
{
    return QString::asprintf(pattern, value);
}
