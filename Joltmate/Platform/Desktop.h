#pragma once

#include <QString>

#include <optional>

// The desktop's "show desktop" view, which moves all windows aside.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Requests the opposite of the current state; empty on success, else the failure.
    virtual std::optional<QString> toggleShowingDesktop() = 0;
};
