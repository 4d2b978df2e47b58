#pragma once

#include "Platform/ScriptEngine.h"

class ProcessLauncher;

// Scripts are JavaScript, each run in a joltmate-script process of its own (a QJSEngine
// and the host functions), so its time and memory are bounded and it holds up neither the
// interface nor other actions.
class JsScriptEngine : public ScriptEngine {
public:
    explicit JsScriptEngine(std::shared_ptr<ProcessLauncher> launcher);

    std::unique_ptr<Script> fromSource(const QString &source) override;
    std::unique_ptr<Script> fromFile(const QString &path, QString *error = nullptr) override;

    // JOLTMATE_SCRIPT_RUNNER, else beside the program, else in ../libexec/joltmate.
    static QString runnerPath();

private:
    std::shared_ptr<ProcessLauncher> m_launcher;
};
