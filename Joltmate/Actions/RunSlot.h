#pragma once

#include <memory>

// Holds one of an action's run slots for as long as the run lasts. The count is shared
// with the runs, which may outlive the action.
class RunSlot {
public:
    explicit RunSlot(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
    RunSlot(const RunSlot &) = delete;
    RunSlot &operator=(const RunSlot &) = delete;
    ~RunSlot() { --*m_count; }

private:
    std::shared_ptr<int> m_count;
};
