/*
 * Holds the list of trigger descriptors and finds one by its kind, so a new kind becomes known to
 * callers by adding its descriptor to the list.
 */
#include "Triggers/TriggerCatalog.h"

#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/USBTrigger.h"

const QList<const TriggerDescriptor *> &TriggerCatalog::all()
{
    // One line per trigger kind.
    static const QList<const TriggerDescriptor *> list{
        &MotionSensorTrigger::descriptor,
        &USBTrigger::descriptor,
    };
    return list;
}

const TriggerDescriptor *TriggerCatalog::find(const QString &kind)
{
    for (const TriggerDescriptor *descriptor : all()) {
        // The comparison is exact, including case.
        if (kind == QLatin1String(descriptor->kind))
            return descriptor;
    }
    return nullptr;
}
