#pragma once

#include "Core/ActionType.h"

#include <QtGlobal>

#include <memory>

class ActionHandler;
class AppConfig;
struct PlatformServices;

// Everything the rest of the program knows of one action besides running it: the views,
// both pickers, the activity log and the coordinator read it from here. Each handler
// declares its own as a static member; ActionCatalog lists them.
struct ActionDescriptor {
    ActionType type;
    // What the pickers, the panel and the action's card call it.
    const char *title;
    // The activity log's source for its runs.
    const char *logName;
    // A symbol name of the views' icon table.
    const char *symbol;
    // Position in both action pickers, and of its card on the Actions tab.
    int pickerRank;
    int cardRank;
    // The card's QML component (Views/Actions/<card>.qml).
    const char *card;
    // Whether the settings it needs are set; null for an action that needs none.
    bool (*isConfigured)(const AppConfig &config);
    // The alert for a pick that is not configured yet.
    const char *setupPrompt;
    // Builds the handler from the platform's objects, with the settings it follows.
    std::shared_ptr<ActionHandler> (*create)(const PlatformServices &services, AppConfig *config);
};
