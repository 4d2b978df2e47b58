#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Whether the desktop starts Joltmate when the user logs in. The state lives with the
// desktop, not in our settings: whatever the desktop would do is what this reads.
class LoginItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isEnabled() const = 0;
    // Empty once done, else why not; the state is then unchanged.
    virtual std::optional<QString> setEnabled(bool enabled) = 0;

Q_SIGNALS:
    // The state may have changed outside this object (a file removed by hand).
    void changed();
};
