#pragma once

#include "Core/TriggerDescriptor.h"

#include <QList>
#include <QString>

// Every trigger kind the program offers, by its descriptor, in the order the views list them.
class TriggerCatalog {
public:
    static const QList<const TriggerDescriptor *> &all();
    // nullptr for a kind that is not registered.
    static const TriggerDescriptor *find(const QString &kind);
};
