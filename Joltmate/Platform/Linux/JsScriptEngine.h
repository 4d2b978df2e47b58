#pragma once

#include "Platform/ScriptEngine.h"

// Scripts are JavaScript, run by a QJSEngine of their own on a thread of their own, so a
// long script holds up neither the interface nor other actions.
class JsScriptEngine : public ScriptEngine {
public:
    std::unique_ptr<Script> fromSource(const QString &source) override;
    std::unique_ptr<Script> fromFile(const QString &path) override;
};
