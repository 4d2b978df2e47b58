#pragma once

#include "Platform/Desktop.h"

// Show desktop in a Wayland session: no common protocol offers it, so every request
// fails with a line naming the session.
class WaylandDesktop : public Desktop {
public:
    explicit WaylandDesktop(QString session) : m_session(std::move(session)) {}

    std::optional<QString> toggleShowingDesktop() override { return unavailableReason(); }
    std::optional<QString> unavailableReason() const override
    {
        return QStringLiteral("the desktop cannot be shown from another application in this %1")
            .arg(m_session);
    }

private:
    QString m_session;
};
