#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJavaScriptValue.h"

#include <string>

class KRXJavaScriptContext;
class LKJSLumoraStore;

// What the shell may do in an application's script context before and while it runs: evaluate
// its own scripts and install objects and functions. Every call is queued on the context's
// thread and runs in the order made; any thread may make them.
class LKScriptContext : public pf::Object {
public:
    explicit LKScriptContext(const pf::Ref<KRXJavaScriptContext>& context);

    void evaluateScript(const std::string& script);
    void setGlobalObject(const std::string& name, const pf::Ref<LKJSLumoraStore>& object);
    void setGlobalFunction(const std::string& name, KRXJSFunctionBlock function);

private:
    pf::Weak<KRXJavaScriptContext> _context;
};
