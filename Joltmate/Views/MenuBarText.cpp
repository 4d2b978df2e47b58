#include "Views/MenuBarText.h"

QString MenuBarText::statusLine(bool detectionEnabled, const QDateTime &lastTrigger,
                                const QDateTime &now)
{
    if (!detectionEnabled)
        return tr("Detection disabled");
    if (!lastTrigger.isValid())
        return tr("Active \u2014 no trigger yet");
    // Truncated toward zero, so a time in the future gives zero minutes too.
    const qint64 minutes = lastTrigger.msecsTo(now) / 1000 / 60;
    if (minutes <= 0)
        return tr("Active \u2014 last trigger: just now");
    return tr("Active \u2014 last trigger: %n min ago", nullptr, int(minutes));
}

QString MenuBarText::triggerCount(bool slapEnabled, bool usbEnabled)
{
    //: How many of the two triggers (slap, USB) are enabled.
    return tr("%1/2 enabled").arg(int(slapEnabled) + int(usbEnabled));
}
