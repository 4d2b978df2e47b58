#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Passing messages in the desktop's notification area.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    // Empty once the desktop took the message, else why it could not.
    virtual QCoro::Task<std::optional<QString>> notify(QString summary, QString body) = 0;
};
