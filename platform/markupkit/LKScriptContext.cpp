#include "platform/markupkit/LKScriptContext.h"

#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKJSLumoraStore.h"
#include "platform/services/KRXJavaScriptContext.h"

LKJSLumoraStore::LKJSLumoraStore(const pf::Ref<LKAppContext>& appContext) : _appContext(appContext) {}

LKScriptContext::LKScriptContext(const pf::Ref<KRXJavaScriptContext>& context) : _context(context) {}

void LKScriptContext::evaluateScript(const std::string& script) {
    if (auto context = _context.strongRef()) context->evaluateScriptSourceURL(script, "");
}

void LKScriptContext::setGlobalFunction(const std::string& name, KRXJSFunctionBlock function) {
    auto context = _context.strongRef();
    if (!context) return;
    context->evaluate([name, function = std::move(function)](JSContextRef js) {
        KRXJSSetYXBlockAsFunction(js, JSContextGetGlobalObject(js), name, function);
    });
}

void LKScriptContext::setGlobalObject(const std::string& name, const pf::Ref<LKJSLumoraStore>& object) {
    auto context = _context.strongRef();
    if (!context || !object) return;
    context->evaluate([name, object](JSContextRef js) {
        JSObjectRef holder = KRXJSObjectMake(js, nullptr, object);
        for (const auto& [method, count] : object->exportedMethods()) {
            KRXJSSetYXBlockAsFunction(
                js, holder, method,
                [object, method = method, count = count](JSContextRef js, JSObjectRef, size_t argumentCount,
                                                         const JSValueRef arguments[], JSValueRef* exception) {
                    pf::Value::Array values;
                    for (size_t i = 0; i < count; ++i) {
                        values.push_back(i < argumentCount ? KRXYXObjectFromJSValue(js, arguments[i], exception)
                                                           : pf::Value());
                        if (exception && *exception) return JSValueMakeUndefined(js);
                    }
                    return KRXJSValueFromYXObject(js, object->callMethod(method, values), exception);
                });
        }
        KRXJSSetProperty(js, JSContextGetGlobalObject(js), name, holder, kJSPropertyAttributeNone, nullptr);
    });
}
