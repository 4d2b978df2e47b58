#pragma once

#include "Core/DeviceRule.h"
#include "Core/TriggerConfig.h"
#include "Core/TriggerEvent.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <optional>

// The user's mapping: one configuration per trigger kind of TriggerCatalog, by its kind
// ("slap", "usb"), which is also its key in triggers.json.
struct TriggerSettings {
    Q_GADGET

public:
    QMap<QString, TriggerConfig> configs;
    // This device, this action: answered before the USB trigger's mapping. Kept under
    // "deviceRules", which files of earlier versions lack (no rules).
    DeviceRules deviceRules;

    // Kind by kind over the catalog: a mapping that lacks a kind equals one that holds its
    // defaults.
    friend bool operator==(const TriggerSettings &a, const TriggerSettings &b)
    {
        return a.sameAs(b);
    }

    static TriggerSettings defaults();

    // The kind's configuration; its defaults when the mapping lacks it.
    Q_INVOKABLE TriggerConfig config(const QString &kind) const;
    // A changed copy, for views that assign the mapping back whole.
    Q_INVOKABLE TriggerSettings with(const QString &kind, const TriggerConfig &config) const;
    // How many kinds are on, of how many.
    Q_INVOKABLE int enabledCount() const;

    // The trigger kinds' rule: an event maps to at most one action.
    std::optional<ActionType> resolve(const TriggerEvent &event) const;
    // With the device rules: a USB event that a rule answers runs every matching rule's
    // action (each once) instead of the USB mapping; *matched names the device it matched.
    QList<ActionType> resolveAll(const TriggerEvent &event, USBDevice *matched = nullptr) const;

    bool sameAs(const TriggerSettings &other) const;

    QJsonObject toJson() const;
    QByteArray encode() const; // compact JSON
    // Fails as a whole: no partly decoded settings. A kind added after the first format
    // that a file lacks takes its defaults.
    static std::optional<TriggerSettings> fromJson(const QJsonValue &value);
    static std::optional<TriggerSettings> decode(const QByteArray &bytes);
};
Q_DECLARE_METATYPE(TriggerSettings)
