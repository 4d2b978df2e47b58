#pragma once

#include "Core/TriggerType.h"

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>

// Published by trigger sources, copied into every action run, never persisted.
struct TriggerEvent {
    TriggerType type = TriggerType::slap;
    QDateTime timestamp;
    QMap<QString, QString> metadata;

    friend bool operator==(const TriggerEvent &, const TriggerEvent &) = default;
};
Q_DECLARE_METATYPE(TriggerEvent)
