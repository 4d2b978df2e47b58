#pragma once

#include "Core/DeviceRule.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class AppViewModel;
class DeviceRegistry;
class USBTrigger;

// What the views do with device rules: list, add (from the devices connected now or the
// next one plugged in), change and remove them. Every change goes through the coordinator's
// trigger settings, which save at once.
class DeviceRuleBook : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList rules READ rules NOTIFY rulesChanged)
    Q_PROPERTY(int count READ count NOTIFY rulesChanged)
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY captureChanged)
    Q_PROPERTY(QString captureMessage READ captureMessage NOTIFY captureChanged)
    Q_PROPERTY(QVariantMap capturedDevice READ capturedDevice NOTIFY captureChanged)
    Q_PROPERTY(bool hasCapturedDevice READ hasCapturedDevice NOTIFY captureChanged)

public:
    static constexpr int captureTimeoutMs = 30'000;

    DeviceRuleBook(AppViewModel *coordinator, std::shared_ptr<DeviceRegistry> registry,
                   USBTrigger *usb);

    // Each rule as the views show it: name, ids, serial, matchesSerial, usbEventFilter,
    // actionType, isUsable, problem.
    QVariantList rules() const;
    int count() const;

    // The USB devices connected now, hubs left out: name, vendorId, productId, ids, serial.
    Q_INVOKABLE QVariantList connectedDevices() const;
    Q_INVOKABLE void add(const QVariantMap &device, int filter, int action);
    // The preset: lock the screen when this device is removed.
    Q_INVOKABLE void addLockOnRemoval(const QVariantMap &device);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void setAction(int index, int action);
    Q_INVOKABLE void setFilter(int index, int filter);
    // Matching the serial too tells two identical devices apart; the serial is kept either way.
    Q_INVOKABLE void setMatchesSerial(int index, bool matches);
    Q_INVOKABLE void tryRule(int index);

    // Waits for the next plug (up to captureTimeoutMs); it runs no action.
    Q_INVOKABLE void captureNextPlug();
    Q_INVOKABLE void cancelCapture();
    bool isCapturing() const { return m_capturing; }
    QString captureMessage() const { return m_captureMessage; }
    QVariantMap capturedDevice() const { return m_capturedDevice; }
    bool hasCapturedDevice() const { return !m_capturedDevice.isEmpty(); }

    void setCaptureTimeout(int ms) { m_timeout.setInterval(ms); }

    static QVariantMap toMap(const USBDevice &device);
    static USBDevice fromMap(const QVariantMap &map);

Q_SIGNALS:
    void rulesChanged();
    void captureChanged();

private:
    template <typename Change> void edit(Change change);
    void finishCapture(const QList<USBDevice> &devices);
    void setCapture(bool capturing, const QString &message, const QVariantMap &device = {});

    AppViewModel *m_coordinator;
    std::shared_ptr<DeviceRegistry> m_registry;
    USBTrigger *m_usb;
    QTimer m_timeout;
    bool m_capturing = false;
    QString m_captureMessage;
    QVariantMap m_capturedDevice;
};
