#pragma once

#include "Core/ActionType.h"
#include "Core/TriggerEvent.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

// A failure of a run: text is the error kind with its payload, e.g. "nonZeroExit(1)";
// description is the readable sentence. recorded: the handler has already written the
// failure to the activity log (the script actions log their output), so nobody adds it
// again.
struct ActionError {
    QString text;
    QString description;
    bool recorded = false;

    friend bool operator==(const ActionError &, const ActionError &) = default;
};

class [[nodiscard]] ActionResult {
public:
    ActionResult() = default;
    ActionResult(ActionError error) // NOLINT: implicit so handlers can co_return an error
        : m_error(std::move(error))
    {}
    static ActionResult success() { return {}; }

    bool succeeded() const { return !m_error; }
    const std::optional<ActionError> &error() const { return m_error; }

private:
    std::optional<ActionError> m_error;
};

class ActionHandler : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Equals rawValue(actionType()).
    virtual QString id() const { return rawValue(actionType()); }
    virtual QString name() const = 0;
    virtual ActionType actionType() const = 0;
    // Always started on the main thread; the event is taken by value, so the run owns it.
    virtual QCoro::Task<ActionResult> execute(TriggerEvent trigger) = 0;
};
