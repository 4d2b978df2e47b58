/*
 * Builds the texts that identify a USB device and packs device lists into the string map a trigger
 * event carries. metadata() puts the whole list as JSON beside plain fields of the first device;
 * fromMetadata() reads back only the JSON, and logSuffix() uses it to tell one device from
 * several.
 */
#include "Core/USBDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString USBDevice::ids() const
{
    if (vendorId.isEmpty() && productId.isEmpty())
        return {};
    return vendorId + QLatin1Char(':') + productId;
}

QString USBDevice::label() const
{
    const QString i = ids();
    // displayName() may itself have fallen back to the ids; the comparison keeps such a device
    // from reading "1050:0407 (1050:0407)".
    return i.isEmpty() || i == name ? name : QStringLiteral("%1 (%2)").arg(name, i);
}

namespace {

QString joinNames(const QString &vendor, const QString &model)
{
    // Vendor "Acme" with model "ACME Hub" gives "ACME Hub", with model "Hub" "Acme Hub". Without a
    // vendor the model stands alone, with no leading space.
    if (vendor.isEmpty() || model.startsWith(vendor, Qt::CaseInsensitive))
        return model;
    return vendor + QLatin1Char(' ') + model;
}

} // namespace

QString USBDevice::displayName(const QString &vendorFromDatabase, const QString &modelFromDatabase,
                               const QString &manufacturer, const QString &product,
                               const QString &vendorId, const QString &productId)
{
    // Vendor and model are taken from the same source: a database vendor without a model is
    // dropped, not joined to the device's own product string.
    if (!modelFromDatabase.trimmed().isEmpty())
        return joinNames(vendorFromDatabase.trimmed(), modelFromDatabase.trimmed());
    if (!product.trimmed().isEmpty())
        return joinNames(manufacturer.trimmed(), product.trimmed());
    if (vendorId.isEmpty() && productId.isEmpty())
        return QStringLiteral("Unknown USB device");
    return vendorId + QLatin1Char(':') + productId;
}

QString USBDevice::normalizedId(const QString &text)
{
    const QString t = text.trimmed();
    // Length is checked after trimming but before padding, so "00407" is refused despite its
    // leading zero.
    if (t.isEmpty() || t.size() > 4)
        return {};
    for (const QChar c : t) {
        // Plain ASCII ranges: QChar::isDigit would also accept digits of other scripts.
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return {};
    }
    return t.toLower().rightJustified(4, QLatin1Char('0'));
}

namespace USBEventDevices {

QMap<QString, QString> metadata(const QList<USBDevice> &devices)
{
    if (devices.isEmpty())
        return {};
    QJsonArray list;
    for (const USBDevice &d : devices) {
        list.append(QJsonObject{{QStringLiteral("vendorId"), d.vendorId},
                                {QStringLiteral("productId"), d.productId},
                                {QStringLiteral("serial"), d.serial},
                                {QStringLiteral("name"), d.name},
                                {QStringLiteral("port"), d.port}});
    }
    const USBDevice &first = devices.first();
    // The single fields describe only the first device even when "name" counts them: two devices
    // give "2 devices" with the first one's ids.
    return {
        {QStringLiteral("name"),
         devices.size() == 1 ? first.name : QStringLiteral("%1 devices").arg(devices.size())},
        {QStringLiteral("vendorId"), first.vendorId},
        {QStringLiteral("productId"), first.productId},
        {QStringLiteral("serial"), first.serial},
        {QStringLiteral("devices"),
         QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))},
    };
}

QList<USBDevice> fromMetadata(const QMap<QString, QString> &metadata)
{
    QList<USBDevice> devices;
    // A missing or malformed "devices" text parses to a null document, whose array is empty, so
    // the result is an empty list.
    const QJsonArray list =
        QJsonDocument::fromJson(metadata.value(QStringLiteral("devices")).toUtf8()).array();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        // Values follow the member order of USBDevice. isHub is not in the JSON and is set to
        // false; a missing key leaves its field empty.
        devices.append(USBDevice{o.value(QLatin1String("vendorId")).toString(),
                                 o.value(QLatin1String("productId")).toString(),
                                 o.value(QLatin1String("serial")).toString(),
                                 o.value(QLatin1String("name")).toString(),
                                 o.value(QLatin1String("port")).toString(), false});
    }
    return devices;
}

QString logSuffix(const QMap<QString, QString> &metadata)
{
    const QString name = metadata.value(QStringLiteral("name"));
    if (name.isEmpty())
        return {};
    const QList<USBDevice> devices = fromMetadata(metadata);
    // One decoded device is logged with its ids. Otherwise, also when the list could not be read,
    // the stored name serves, as in ": 3 devices".
    if (devices.size() == 1)
        return QStringLiteral(": ") + devices.first().label();
    return QStringLiteral(": ") + name;
}

} // namespace USBEventDevices
