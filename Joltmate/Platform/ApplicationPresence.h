#pragma once

#include "Platform/Workspace.h"

#include <QObject>

// Regular (with a taskbar entry) or accessory (tray only). Linux has no Dock: the state is
// kept so its sequence can be followed and tested, and the windows carry its meaning: the
// settings window has a taskbar entry, the panel and the welcome window have none.
class ApplicationPresence : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        ActivationPolicy activationPolicy READ activationPolicy NOTIFY activationPolicyChanged)

public:
    using QObject::QObject;

    ActivationPolicy activationPolicy() const { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy)
    {
        if (policy == m_policy)
            return;
        m_policy = policy;
        Q_EMIT activationPolicyChanged();
    }

Q_SIGNALS:
    void activationPolicyChanged();

private:
    // A tray program starts without a taskbar entry.
    ActivationPolicy m_policy = ActivationPolicy::accessory;
};
