/*
 * Makes classes and enums from other headers known to QML while those headers stay free of QML
 * registration. Each struct or namespace is an empty shell that carries the macros for one foreign
 * type; no code has to create or call it, as the build's type registration reads the macros.
 */
#pragma once

#include "App/AppViewModel.h"
#include "App/ApplicationList.h"
#include "App/DeviceRuleBook.h"
#include "Config/AppConfig.h"
#include "Core/TriggerConfig.h"
#include "Core/TriggerEngine.h"
#include "Core/TriggerSettings.h"
#include "Logging/LogStore.h"
#include "Platform/Updater.h"

#include <QtQml/qqml.h>

// The coordinator and what it exposes, as types of the views' module, so the pages declare
// them and the compiler and qmllint check what they use.
struct AppViewModelForeign {
    Q_GADGET
    QML_FOREIGN(AppViewModel)
    QML_NAMED_ELEMENT(AppViewModel)
    QML_UNCREATABLE("The application creates the coordinator.")
};

// The uncreatable text is the error QML gives when a page tries to create the type; pages can
// still name it as the type of a property.
struct ApplicationListForeign {
    Q_GADGET
    QML_FOREIGN(ApplicationList)
    QML_NAMED_ELEMENT(ApplicationList)
    QML_UNCREATABLE("The coordinator lists the applications.")
};

struct DeviceRuleBookForeign {
    Q_GADGET
    QML_FOREIGN(DeviceRuleBook)
    QML_NAMED_ELEMENT(DeviceRuleBook)
    QML_UNCREATABLE("The coordinator owns the device rules.")
};

struct AppConfigForeign {
    Q_GADGET
    QML_FOREIGN(AppConfig)
    QML_NAMED_ELEMENT(AppConfig)
    QML_UNCREATABLE("The coordinator owns the settings.")
};

struct TriggerEngineForeign {
    Q_GADGET
    QML_FOREIGN(TriggerEngine)
    QML_NAMED_ELEMENT(TriggerEngine)
    QML_UNCREATABLE("The coordinator owns the trigger engine.")
};

struct LogStoreForeign {
    Q_GADGET
    QML_FOREIGN(LogStore)
    QML_NAMED_ELEMENT(LogStore)
    QML_UNCREATABLE("There is one activity log.")
};

struct UpdaterForeign {
    Q_GADGET
    QML_FOREIGN(Updater)
    QML_NAMED_ELEMENT(Updater)
    QML_UNCREATABLE("The application creates the updater.")
};

// A value type is copied rather than referred to, and QML wants its name to begin in lower case.
struct TriggerSettingsForeign {
    Q_GADGET
    QML_FOREIGN(TriggerSettings)
    QML_VALUE_TYPE(triggerSettings)
};

struct TriggerConfigForeign {
    Q_GADGET
    QML_FOREIGN(TriggerConfig)
    QML_VALUE_TYPE(triggerConfig)
};

namespace ActionTypesForeign {
// Gives the shell the meta-object the registration needs; QML then uses the singular name.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ActionTypes)
QML_NAMED_ELEMENT(ActionType)
} // namespace ActionTypesForeign

namespace USBEventFiltersForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(USBEventFilters)
QML_NAMED_ELEMENT(USBEventFilter)
} // namespace USBEventFiltersForeign
