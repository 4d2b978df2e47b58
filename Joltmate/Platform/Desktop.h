#pragma once

#include <QString>

#include <optional>

// The desktop's "show desktop" view, which moves all windows aside.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Requests the opposite of the current state; empty on success, else the failure.
    virtual std::optional<QString> toggleShowingDesktop() = 0;
    // Why no request can work in this session, known without trying; empty otherwise.
    virtual std::optional<QString> unavailableReason() const { return std::nullopt; }
};
