#pragma once

#include "Core/TriggerEvent.h"

#include <QList>
#include <QMetaType>
#include <QString>

// Who a USB device is, as events, rules and views see it.
struct USBDevice {
    Q_GADGET
    Q_PROPERTY(QString vendorId MEMBER vendorId)
    Q_PROPERTY(QString productId MEMBER productId)
    Q_PROPERTY(QString serial MEMBER serial)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString ids READ ids)

public:
    QString vendorId;  // 4 lowercase hex digits
    QString productId; // 4 lowercase hex digits
    QString serial;    // empty when the device reports none
    QString name;      // for people: see displayName()
    // Where it is plugged: the bus-port path ("1-2.3"), stable while it stays in that port.
    QString port;
    // Hubs, root hubs among them, carry other devices and never make an event themselves.
    bool isHub = false;

    friend bool operator==(const USBDevice &, const USBDevice &) = default;

    // "1050:0407"
    QString ids() const;
    // "YubiKey 5 NFC (1050:0407)"
    QString label() const;

    // The hardware database's names, else the device's own strings, else the ids. A model
    // name that already starts with its vendor's is not prefixed twice.
    static QString displayName(const QString &vendorFromDatabase, const QString &modelFromDatabase,
                               const QString &manufacturer, const QString &product,
                               const QString &vendorId, const QString &productId);
    // Four hex digits in lower case ("407" -> "0407", "0x1050" is not one); empty when the
    // text is no 16-bit hex number.
    static QString normalizedId(const QString &text);
};
Q_DECLARE_METATYPE(USBDevice)

// The devices a USB event names, carried in its metadata: "name" (one device's name or
// "N devices"), "vendorId", "productId" and "serial" of the first device, and "devices",
// all of them as compact JSON.
namespace USBEventDevices {
QMap<QString, QString> metadata(const QList<USBDevice> &devices);
QList<USBDevice> fromMetadata(const QMap<QString, QString> &metadata);
// What the log says after "Triggered by USB connected": ": <name> (<ids>)", ": N devices",
// or nothing for an event without devices.
QString logSuffix(const QMap<QString, QString> &metadata);
} // namespace USBEventDevices
