#pragma once

// What joltmate-script and JsScriptEngine agree on.
namespace ScriptRunnerProtocol {

// The runner's exit status when the script ran out of its memory.
constexpr int memoryExitCode = 70;
// The runner's file name, looked for beside the program or in ../libexec/joltmate.
constexpr const char *executableName = "joltmate-script";

} // namespace ScriptRunnerProtocol
