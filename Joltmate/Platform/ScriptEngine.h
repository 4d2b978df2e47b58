#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// What one run of a script may use.
struct ScriptLimits {
    // Past it the script is interrupted and the run fails as a timeout.
    std::chrono::milliseconds timeout{30000};
    // Heap the run may grow by; an allocation beyond it fails the run.
    qint64 memoryBytes = 256 * 1024 * 1024;
    // UTF-8 bytes kept of the result text; the rest is replaced by a truncation note.
    qsizetype textBytes = 16 * 1024;
};

// What one run of a script gave back.
struct ScriptOutcome {
    enum class Failure { none, error, timeout, memory };

    Failure failure = Failure::none;
    bool failed() const { return failure != Failure::none; }
    // On failure: the engine's message, when it gave one as text.
    std::optional<QString> errorMessage;
    // On success: the result's text form (what the script printed, then its value when
    // that is a string, number or boolean). On failure: what it printed before.
    std::optional<QString> text;
};

// A script ready to run; each run compiles it anew, so syntax errors are run failures.
class Script {
public:
    virtual ~Script() = default;

    // Runs away from the calling thread and resumes on it when the script has ended.
    virtual QCoro::Task<ScriptOutcome> execute(ScriptLimits limits) = 0;
};

class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    virtual std::unique_ptr<Script> fromSource(const QString &source) = 0;
    // Reads the file now; nullptr when it cannot be read, with the reason in *error.
    virtual std::unique_ptr<Script> fromFile(const QString &path, QString *error = nullptr) = 0;
};
