#pragma once

#include "Core/ActionDescriptor.h"

#include <QList>

// Every action the program offers, by its descriptor, in declaration order.
class ActionCatalog {
public:
    static const QList<const ActionDescriptor *> &all();
    static const ActionDescriptor &of(ActionType type);
    // By rank in the pickers and on the Actions tab.
    static QList<ActionType> pickerOrder();
    static QList<ActionType> cardOrder();
};
