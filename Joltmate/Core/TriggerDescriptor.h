#pragma once

#include "Core/TriggerConfig.h"
#include "Core/TriggerType.h"

#include <QtGlobal>

#include <memory>

class AppConfig;
class TriggerSource;
struct PlatformServices;

// One kind of trigger the user maps to an action: its entry in triggers.json, what the
// views call it and which events it answers. Each source declares its own as a static
// member; TriggerCatalog lists them.
struct TriggerDescriptor {
    // Its key in triggers.json and the views' name for it.
    const char *kind;
    // What the panel's row calls it, and its symbol there.
    const char *title;
    const char *symbol;
    // The Triggers tab's card component (Views/Triggers/<card>.qml).
    const char *card;
    // The mapping of a first launch.
    ActionType defaultAction;
    // Kinds of the first file format must be in every file; one added later takes its
    // defaults when a file (written before it existed) lacks it.
    bool requiredInFile;
    // Whether an event of this type is this trigger's, under its configuration.
    bool (*answers)(const TriggerConfig &config, TriggerType type);
    // Builds the source from the platform's objects and its configuration at launch.
    std::shared_ptr<TriggerSource> (*create)(const PlatformServices &services, AppConfig *config,
                                             const TriggerConfig &trigger);

    TriggerConfig defaults() const
    {
        return TriggerConfig{true, defaultAction, USBEventFilter::both};
    }
};
