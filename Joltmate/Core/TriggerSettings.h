#pragma once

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

    friend bool operator==(const TriggerSettings &, const TriggerSettings &) = default;

    static TriggerSettings defaults();

    // The kind's configuration; its defaults when the mapping lacks it.
    Q_INVOKABLE TriggerConfig config(const QString &kind) const;
    // A changed copy, for views that assign the mapping back whole.
    Q_INVOKABLE TriggerSettings with(const QString &kind, const TriggerConfig &config) const;
    // How many kinds are on, of how many.
    Q_INVOKABLE int enabledCount() const;

    // The one resolution rule: an event maps to at most one action.
    std::optional<ActionType> resolve(const TriggerEvent &event) const;

    QJsonObject toJson() const;
    QByteArray encode() const; // compact JSON
    // Fails as a whole: no partly decoded settings. A kind added after the first format
    // that a file lacks takes its defaults.
    static std::optional<TriggerSettings> fromJson(const QJsonValue &value);
    static std::optional<TriggerSettings> decode(const QByteArray &bytes);
};
Q_DECLARE_METATYPE(TriggerSettings)
