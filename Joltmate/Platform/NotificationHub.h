#pragma once

#include <QObject>
#include <QString>

// The process-wide notification centre: one object, one signal per notification.
class NotificationHub : public QObject {
    Q_OBJECT

public:
    static NotificationHub &instance();

    static constexpr const char *motionSensorUnavailableName =
        "com.joltmate.motionSensorUnavailable";

    void postMotionSensorUnavailable(const QString &reason)
    {
        Q_EMIT motionSensorUnavailable(reason);
    }

Q_SIGNALS:
    // "reason" is the user-facing sentence.
    void motionSensorUnavailable(const QString &reason);

private:
    NotificationHub() = default;
};
