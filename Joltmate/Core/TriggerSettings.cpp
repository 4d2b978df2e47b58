/*
 * Turns a trigger event into the actions to run and converts the mapping behind it to and from
 * JSON. The loops walk TriggerCatalog, not configs, so an entry whose kind the catalog lacks is
 * neither resolved, counted nor written. Reads go through config(), which fills a missing kind
 * with its defaults, so a sparse mapping behaves like a full one.
 */
#include "Core/TriggerSettings.h"

#include "Triggers/TriggerCatalog.h"

#include <QJsonDocument>
#include <QJsonParseError>

TriggerSettings TriggerSettings::defaults()
{
    TriggerSettings settings;
    for (const TriggerDescriptor *trigger : TriggerCatalog::all())
        settings.configs.insert(QString::fromLatin1(trigger->kind), trigger->defaults());
    return settings;
}

TriggerConfig TriggerSettings::config(const QString &kind) const
{
    if (const auto found = configs.constFind(kind); found != configs.cend())
        return *found;
    // The lookup falls back without storing the defaults, so reading never changes the mapping. A
    // kind the catalog does not know gets a default-constructed TriggerConfig.
    const TriggerDescriptor *trigger = TriggerCatalog::find(kind);
    return trigger ? trigger->defaults() : TriggerConfig{};
}

TriggerSettings TriggerSettings::with(const QString &kind, const TriggerConfig &config) const
{
    TriggerSettings copy = *this;
    copy.configs.insert(kind, config);
    return copy;
}

bool TriggerSettings::sameAs(const TriggerSettings &other) const
{
    for (const TriggerDescriptor *trigger : TriggerCatalog::all()) {
        const QString kind = QString::fromLatin1(trigger->kind);
        if (!(config(kind) == other.config(kind)))
            return false;
    }
    return true;
}

int TriggerSettings::enabledCount() const
{
    int count = 0;
    for (const TriggerDescriptor *trigger : TriggerCatalog::all())
        count += config(QString::fromLatin1(trigger->kind)).isEnabled ? 1 : 0;
    return count;
}

std::optional<ActionType> TriggerSettings::resolve(const TriggerEvent &event) const
{
    // Catalog order decides when several kinds could answer: the first enabled one wins. A
    // disabled kind is passed over, so a later one may still take the event.
    for (const TriggerDescriptor *trigger : TriggerCatalog::all()) {
        const TriggerConfig entry = config(QString::fromLatin1(trigger->kind));
        if (entry.isEnabled && trigger->answers(entry, event.type))
            return entry.actionType;
    }
    return std::nullopt;
}

QList<ActionType> TriggerSettings::resolveAll(const TriggerEvent &event, USBDevice *matched) const
{
    // Rules that answer win without isEnabled being looked at here. With no answer the event falls
    // through to resolve(). For a slap the rules are not asked, so *matched keeps the caller's
    // value.
    if (event.type == TriggerType::usbConnect || event.type == TriggerType::usbDisconnect) {
        const QList<ActionType> ruled = deviceRules.actionsFor(
            event.type, USBEventDevices::fromMetadata(event.metadata), matched);
        if (!ruled.isEmpty())
            return ruled;
    }
    if (const auto type = resolve(event))
        return {*type};
    return {};
}

namespace {
const QString deviceRulesKey = QStringLiteral("deviceRules");
}

QJsonObject TriggerSettings::toJson() const
{
    QJsonObject object;
    for (const TriggerDescriptor *trigger : TriggerCatalog::all()) {
        const QString kind = QString::fromLatin1(trigger->kind);
        // Through config(), a kind missing from configs is written with its defaults, so the
        // object holds every catalog kind.
        object.insert(kind, config(kind).toJson());
    }
    // Without rules the file keeps the shape earlier versions wrote.
    if (!deviceRules.isEmpty())
        object.insert(deviceRulesKey, deviceRules.toJson());
    return object;
}

QByteArray TriggerSettings::encode() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<TriggerSettings> TriggerSettings::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TriggerSettings settings;
    for (const TriggerDescriptor *trigger : TriggerCatalog::all()) {
        const QString kind = QString::fromLatin1(trigger->kind);
        const QJsonValue entry = object.value(kind);
        // Only an absent key takes the defaults. An explicit null is not undefined, so it goes to
        // TriggerConfig::fromJson like any other value, as does an absent required kind.
        if (entry.isUndefined() && !trigger->requiredInFile) {
            settings.configs.insert(kind, trigger->defaults());
            continue;
        }
        const auto config = TriggerConfig::fromJson(entry);
        if (!config)
            return std::nullopt;
        settings.configs.insert(kind, *config);
    }
    settings.deviceRules = DeviceRules::fromJson(object.value(deviceRulesKey));
    return settings;
}

std::optional<TriggerSettings> TriggerSettings::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // A valid document whose root is an array becomes a null value here, which fromJson() rejects.
    return fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
}
