#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// What one run of a script gave back.
struct ScriptOutcome {
    bool failed = false;
    // On failure: the engine's message, when it gave one as text.
    std::optional<QString> errorMessage;
    // On success: the result's text form; only strings, numbers and booleans have one.
    std::optional<QString> text;
};

// A script ready to run; each run compiles it anew, so syntax errors are run failures.
class Script {
public:
    virtual ~Script() = default;

    // Runs away from the calling thread and resumes on it when the script has ended.
    virtual QCoro::Task<ScriptOutcome> execute() = 0;
};

class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    virtual std::unique_ptr<Script> fromSource(const QString &source) = 0;
    // Reads the file now; nullptr when it cannot be read.
    virtual std::unique_ptr<Script> fromFile(const QString &path) = 0;
};
