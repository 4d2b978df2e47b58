/*
 * Turns settings, flags and times passed in as arguments into the short translated lines of the
 * tray panel and the icon's tooltip. Nothing is stored between calls and the clock is not read
 * here: the callers supply "now", so equal arguments give equal text under the same translation.
 * An empty string means there is nothing to show, and triggerDetail drops such parts when it joins
 * a row.
 */
#include "Views/MenuBarText.h"

#include <QCoreApplication>

#include "Triggers/TriggerCatalog.h"

QString MenuBarText::statusLine(bool detectionEnabled, const QDateTime &lastTrigger,
                                const QDateTime &now)
{
    if (!detectionEnabled)
        return tr("Detection disabled");
    if (!lastTrigger.isValid())
        return tr("Active \u2014 no trigger yet");
    // Truncated toward zero, so a time in the future gives zero minutes too.
    const qint64 minutes = lastTrigger.msecsTo(now) / 1000 / 60;
    // 59,999 ms still counts as zero minutes, while 119,000 ms gives 1.
    if (minutes <= 0)
        return tr("Active \u2014 last trigger: just now");
    return tr("Active \u2014 last trigger: %n min ago", nullptr, int(minutes));
}

QString MenuBarText::triggerCount(const TriggerSettings &settings)
{
    //: How many of the triggers (%2) are enabled (%1).
    return tr("%1/%2 enabled").arg(settings.enabledCount()).arg(TriggerCatalog::all().size());
}

QString MenuBarText::deviceRuleCount(int count)
{
    // Zero gives an empty text rather than "0 device rules", and so does a negative count.
    if (count <= 0)
        return {};
    // translate(), not tr(): these pure functions need no meta-object.
    return count == 1 ? QCoreApplication::translate("MenuBarText", "1 device rule")
                      : QCoreApplication::translate("MenuBarText", "%1 device rules").arg(count);
}

QString MenuBarText::triggerDetail(const QString &action, const QString &rules, const QString &note)
{
    QStringList parts{action};
    for (const QString &part : {rules, note}) {
        // Skipping empty parts avoids a dangling separator: "Lock", "" and "note" give "Lock ·
        // note".
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString MenuBarText::lastFailure(const QString &action, const QString &failure,
                                 const QDateTime &when, const QDateTime &now)
{
    if (failure.isEmpty())
        return {};
    // msecsTo() returns 0 when either time is invalid, so a failure without a valid time reads
    // "just now".
    const qint64 minutes = when.msecsTo(now) / 1000 / 60;
    //: The newest action run that failed: the action (%1) and why (%2).
    const QString line =
        minutes <= 0 ? QCoreApplication::translate("MenuBarText", "%1 failed just now: %2")
                     : QCoreApplication::translate("MenuBarText", "%1 failed %n min ago: %2",
                                                   nullptr, int(minutes));
    // Both texts go in with one arg() call, so a "%2" inside the action's own text is not taken
    // for a placeholder.
    return line.arg(action, failure);
}

QString MenuBarText::trayToolTip(bool detectionEnabled, bool panicActive, bool sensorRunning,
                                 const QDateTime &pausedUntil)
{
    if (panicActive)
        return QCoreApplication::translate(
            "MenuBarText", "Joltmate: panic mode is on (Restore Windows in the panel)");
    // Must come before the plain paused case, which would also match a timed pause and lose its
    // end time.
    if (!detectionEnabled && pausedUntil.isValid())
        //: %1 is a time of day ("17:40"), when detection comes back on by itself.
        return QCoreApplication::translate("MenuBarText", "Joltmate: detection paused until %1")
            .arg(pausedUntil.toLocalTime().toString(QStringLiteral("HH:mm")));
    if (!detectionEnabled)
        return QCoreApplication::translate("MenuBarText", "Joltmate: detection paused");
    // Reached only with detection on, so a sensor stopped by a pause is not reported as missing.
    if (!sensorRunning)
        return QCoreApplication::translate("MenuBarText",
                                           "Joltmate: no accelerometer, USB triggers only");
    return QCoreApplication::translate("MenuBarText", "Joltmate: detection active");
}
