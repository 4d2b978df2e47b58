#pragma once

#include "Core/ActionType.h"
#include "Core/TriggerType.h"
#include "Core/USBDevice.h"
#include "Core/USBEventFilter.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

// This device, this action: a USB event of the device runs the rule's action instead of
// the USB trigger's mapping.
struct DeviceRule {
    Q_GADGET
    Q_PROPERTY(QString vendorId MEMBER vendorId)
    Q_PROPERTY(QString productId MEMBER productId)
    Q_PROPERTY(QString serial MEMBER serial)
    Q_PROPERTY(bool anySerial MEMBER anySerial)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(USBEventFilter usbEventFilter MEMBER usbEventFilter)
    Q_PROPERTY(ActionType actionType MEMBER actionType)
    Q_PROPERTY(QString ids READ ids)
    Q_PROPERTY(bool isUsable READ isUsable)
    Q_PROPERTY(QString problem MEMBER problem)

public:
    QString vendorId;  // 4 lowercase hex digits
    QString productId; // 4 lowercase hex digits
    QString serial;    // empty: any device with these ids
    // The serial is remembered but any device with these ids matches ("anySerial" in the
    // file), so the choice can be undone.
    bool anySerial = false;
    QString name; // the device's name when the rule was made, for the views
    USBEventFilter usbEventFilter = USBEventFilter::both; // plug in, removal or both
    ActionType actionType = ActionType::lockScreen;
    // A rule read from a file that this version cannot use (unknown action, malformed ids):
    // why, and the entry exactly as read, so saving writes it back unchanged.
    QString problem;
    QJsonValue stored;

    // What the rule does; of a rule that cannot be used, what was read.
    friend bool operator==(const DeviceRule &a, const DeviceRule &b)
    {
        return a.vendorId == b.vendorId && a.productId == b.productId && a.serial == b.serial &&
               a.anySerial == b.anySerial && a.name == b.name &&
               a.usbEventFilter == b.usbEventFilter && a.actionType == b.actionType &&
               a.problem == b.problem && (a.isUsable() || a.stored == b.stored);
    }

    QString ids() const { return vendorId + QLatin1Char(':') + productId; }
    bool isUsable() const { return problem.isEmpty(); }
    bool matches(TriggerType type, const USBDevice &device) const;

    static DeviceRule forDevice(const USBDevice &device, USBEventFilter filter, ActionType action);

    QJsonValue toJson() const;
    // Never fails: what cannot be used is kept with its problem.
    static DeviceRule fromJson(const QJsonValue &value);
};
Q_DECLARE_METATYPE(DeviceRule)

// The rules in their order, as triggers.json keeps them under "deviceRules".
struct DeviceRules {
    QList<DeviceRule> rules;
    // A "deviceRules" value that was no list: kept as read until the rules are edited.
    QJsonValue stored = QJsonValue(QJsonValue::Undefined);

    friend bool operator==(const DeviceRules &, const DeviceRules &) = default;

    bool isEmpty() const { return rules.isEmpty() && stored.isUndefined(); }
    int usableCount() const;

    // The usable rules that answer one of the devices: their actions, each once, in rule
    // order, and the first device that matched.
    QList<ActionType> actionsFor(TriggerType type, const QList<USBDevice> &devices,
                                 USBDevice *matched = nullptr) const;
    bool matchesAny(TriggerType type, const USBDevice &device) const;

    QJsonValue toJson() const;
    // Undefined (a file without the key) gives no rules. Logs one warning per rule that is
    // kept but skipped.
    static DeviceRules fromJson(const QJsonValue &value);
};
