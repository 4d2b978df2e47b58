#include "Views/MenuBarText.h"

#include "Triggers/TriggerCatalog.h"

QString MenuBarText::statusLine(bool detectionEnabled, const QDateTime &lastTrigger,
                                const QDateTime &now)
{
    if (!detectionEnabled)
        return QStringLiteral("Detection disabled");
    if (!lastTrigger.isValid())
        return QStringLiteral("Active \u2014 no trigger yet");
    // Truncated toward zero, so a time in the future gives zero minutes too.
    const qint64 minutes = lastTrigger.msecsTo(now) / 1000 / 60;
    if (minutes <= 0)
        return QStringLiteral("Active \u2014 last trigger: just now");
    return QStringLiteral("Active \u2014 last trigger: %1 min ago").arg(minutes);
}

QString MenuBarText::triggerCount(const TriggerSettings &settings)
{
    return QStringLiteral("%1/%2 enabled")
        .arg(settings.enabledCount())
        .arg(TriggerCatalog::all().size());
}
